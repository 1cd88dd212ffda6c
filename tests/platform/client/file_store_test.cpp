// The file store through the real client: an upload is fetched back by its address.
#include <gtest/gtest.h>

#include "client_fixture.h"
#include "server/files/file_store.h"

namespace khela {
namespace {

using nlohmann::json;

// "http://host/files/<percent-encoded path>?token=T" -> {path, token}.
std::pair<std::string, std::string> SplitAddress(const std::string& url) {
  const std::string marker = "/files/";
  size_t at = url.find(marker);
  size_t q = url.find("?token=");
  if (at == std::string::npos || q == std::string::npos) return {};
  std::string enc = url.substr(at + marker.size(), q - at - marker.size());
  std::string path;
  for (size_t i = 0; i < enc.size(); ++i) {
    // The bound asks for two characters after the percent sign. With fewer left, the sign is
    // copied as it stands.
    if (enc[i] == '%' && i + 2 < enc.size()) {
      path += static_cast<char>(std::stoi(enc.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += enc[i];
    }
  }
  // "?token=" is 7 characters long, so the token is everything after it, taken without decoding.
  return {path, url.substr(q + 7)};
}

class FileStoreTest : public ClientTest {
 protected:
  void SetUp() override {
    auto t = c.CreateUserWithEmail("pic@example.com", "secret123");
    ASSERT_TRUE(Ok(t));
    id = t.Result().userId;
  }
  // Initialised while the fixture is constructed, after its ClientTest base, so the connection
  // exists before SetUp uses it.
  ServiceConnection& c = NewClient();
  std::string id;
};

TEST_F(FileStoreTest, UploadIsFetchedBackByItsAddress) {
  // The zero bytes, line endings and values above 0x7F would expose a path that treats the content
  // as text or stops at a zero.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0xFF, 0x7F};
  ASSERT_TRUE(Ok(c.Upload(id + "/ProfilePic.png", png, "image/png")));
  auto url = c.GetDownloadUrl(id + "/ProfilePic.png");
  ASSERT_TRUE(Ok(url));
  EXPECT_EQ(url.Result().rfind("http://", 0), 0u) << url.Result();
  auto [path, token] = SplitAddress(url.Result());
  ASSERT_EQ(path, id + "/ProfilePic.png") << url.Result();
  EXPECT_GE(token.size(), 16u);
  auto file = server.core().files().Fetch(path, token);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->content_type, "image/png");
  EXPECT_EQ(std::vector<uint8_t>(file->bytes.begin(), file->bytes.end()), png);
  EXPECT_FALSE(server.core().files().Fetch(path, token + "x").has_value()) << "a wrong token must not fetch";

  // A new upload changes the address; the old one stops working.
  ASSERT_TRUE(Ok(c.Upload(id + "/ProfilePic.png", std::vector<uint8_t>{1, 2, 3}, "image/png")));
  auto url2 = c.GetDownloadUrl(id + "/ProfilePic.png");
  ASSERT_TRUE(Ok(url2));
  // The path is the same for both uploads, so the address can differ only if something besides the
  // path, such as the token, changes.
  EXPECT_NE(url2.Result(), url.Result());
  EXPECT_FALSE(server.core().files().Fetch(path, token).has_value());
}

TEST_F(FileStoreTest, RefusedUploadsAndMissingFiles) {
  EXPECT_EQ(FailCode(c.GetDownloadUrl(id + "/Nothing.png")), wire::Code::UnknownOp);  // 404: nothing stored
  EXPECT_EQ(FailCode(c.Upload("someone-else/ProfilePic.png", {1, 2}, "image/png")), wire::Code::Forbidden);
  // One byte over the limit, the smallest size that must be refused. The lookup after it shows
  // that the refused upload left nothing behind.
  EXPECT_EQ(FailCode(c.Upload(id + "/Big.png", std::vector<uint8_t>(wire::Limits::kFileBytes + 1, 7), "image/png")),
            wire::Code::TooLarge);
  EXPECT_EQ(FailCode(c.GetDownloadUrl(id + "/Big.png")), wire::Code::UnknownOp);
  ServiceConnection& anon = NewClient();
  EXPECT_EQ(FailCode(anon.Upload(id + "/ProfilePic.png", {1}, "image/png")), wire::Code::NotSignedIn);
}

}  // namespace
}  // namespace khela
