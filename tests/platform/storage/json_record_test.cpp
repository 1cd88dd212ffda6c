/*
 * Writes records to JSON text and reads them back, holding both sides to exact results. JsonRecord
 * collects members through chained Add calls and Dump turns them into text;
 * JsonRecordReader::Parse takes text and gives a Result, which holds either a reader to ask for
 * members by name or an Error. The second test joins the two by parsing what Dump wrote, and the
 * third looks at the errors of single members and of whole texts.
 */
#include "platform/storage/json_record.h"

#include <gtest/gtest.h>

namespace khela {
namespace {

TEST(JsonRecord, WritesCompactInDeclarationOrder) {
  struct Case {
    JsonRecord record;
    const char* want;
  };
  // Adding a name twice keeps its first place and takes the last value, so A=1, B=2, A=3 gives
  // A=3, B=2. JSON has no infinity, and 1.0 / 0.0 comes out as 0.0. The float 0.1f must print as
  // 0.1, without the extra digits it shows when widened to double.
  Case cases[] = {
      {JsonRecord().Add("MyName", "a").Add("OtherName", "b").Add("MyCoin", 5),
       R"({"MyName":"a","OtherName":"b","MyCoin":5})"},
      // The deposit request: five text members in field order, not alphabetical.
      {JsonRecord()
           .Add("ByBkash", "True")
           .Add("ByNagad", "False")
           .Add("PhoneNumber", "01712345678")
           .Add("Amount", "500")
           .Add("Transaction", "8N7A6B5C"),
       R"({"ByBkash":"True","ByNagad":"False","PhoneNumber":"01712345678","Amount":"500","Transaction":"8N7A6B5C"})"},
      {JsonRecord().Add("Zed", -2147483647 - 1).Add("Alpha", 2147483647).Add("On", true).Add("Off", false),
       R"({"Zed":-2147483648,"Alpha":2147483647,"On":true,"Off":false})"},
      {JsonRecord().Add("Speed", 0.1f).Add("Half", 0.5).Add("Bad", 1.0 / 0.0), R"({"Speed":0.1,"Half":0.5,"Bad":0.0})"},
      {JsonRecord().Add("Q", "say \"hi\"\\\n"), R"({"Q":"say \"hi\"\\\n"})"},
      {JsonRecord().Add("Name", "করিম"), "{\"Name\":\"করিম\"}"},  // raw UTF-8, no \u escapes
      {JsonRecord().Add("A", "1").Add("B", "2").Add("A", "3"), R"({"A":"3","B":"2"})"},
      {JsonRecord(), "{}"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record.Dump(), c.want);
}

TEST(JsonRecordReader, ReadsMembersBackByName) {
  std::string text = JsonRecord()
                         .Add("Name", "জয়নাল আবেদীন")
                         .Add("PlayerID", "u-17")
                         .Add("CoinData", 250)
                         .Add("Online", true)
                         .Dump();
  Result<JsonRecordReader> r = JsonRecordReader::Parse(text);
  // Ends the test on a failed parse, since the r-> calls below need a reader.
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->GetString("Name").value(), "জয়নাল আবেদীন");
  EXPECT_EQ(r->GetString("PlayerID").value(), "u-17");
  EXPECT_EQ(r->GetInt("CoinData").value(), 250);
  EXPECT_TRUE(r->GetBool("Online").value());
  EXPECT_EQ(r->MemberNames(), (std::vector<std::string>{"Name", "PlayerID", "CoinData", "Online"}));
  EXPECT_TRUE(r->IsNumber("CoinData"));
  EXPECT_FALSE(r->IsString("CoinData"));
}

TEST(JsonRecordReader, ExplainsWhatIsWrong) {
  // Parsing succeeds here; type and range are judged when a member is asked for. 3000000000 is
  // past the 32-bit limit of 2147483647 and 1.5 has a fraction, but 7.0 is whole and reads as 7.
  Result<JsonRecordReader> r =
      JsonRecordReader::Parse(R"({"CoinData":"120","Big":3000000000,"Neg":-3000000000,"Frac":1.5,"Whole":7.0})");
  ASSERT_TRUE(r.ok());
  struct Case {
    Error got;
    int code;
    const char* mentions;
  };
  Case cases[] = {
      {r->GetString("Name").error(), kJsonMissing, "member 'Name' is missing"},
      {r->GetInt("CoinData").error(), kJsonWrongType, "member 'CoinData' is text, not a whole number"},
      {r->GetBool("CoinData").error(), kJsonWrongType, "'CoinData' is text, not a bool"},
      {r->GetInt("Big").error(), kJsonOutOfRange, "'Big' is beyond 32 bits"},
      {r->GetInt("Neg").error(), kJsonOutOfRange, "'Neg' is beyond 32 bits"},
      {r->GetInt("Frac").error(), kJsonWrongType, "'Frac' is a number, not a whole number"},
      {r->GetString("Big").error(), kJsonWrongType, "'Big' is a number, not text"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.code, c.code) << c.mentions;
    EXPECT_NE(c.got.message.find(c.mentions), std::string::npos) << c.got.message;
  }
  EXPECT_EQ(r->GetInt("Whole").value(), 7);
  EXPECT_DOUBLE_EQ(r->GetNumber("Frac").value(), 1.5);

  for (const char* bad : {"", "{", "{\"a\":}", "nope"})
    EXPECT_EQ(JsonRecordReader::Parse(bad).error().code, kJsonBadText) << bad;
  // These are valid JSON, so their code differs from that of the broken texts above: a record
  // needs an object at the top.
  for (const char* notRecord : {"[1,2]", "\"text\"", "5", "null"})
    EXPECT_EQ(JsonRecordReader::Parse(notRecord).error().code, kJsonNotRecord) << notRecord;
}

}  // namespace
}  // namespace khela
