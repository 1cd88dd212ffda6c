/*
 * Filters a field by rewriting its text after each change, so "-12a" becomes "12".
 */
#include "wallet/digits_only.h"

#include <string>

#include "platform/ui/input_field.h"

namespace khela {

void KeepDigitsOnly(InputField* field) {
  if (!field) return;
  field->contentType = ContentType::IntegerNumber;
  field->onValueChanged.Add([field](const std::string& text) {
    std::string digits;
    for (char c : text)
      if (c >= '0' && c <= '9') digits += c;
    // Text that is already clean is not set again.
    if (digits != text) field->SetText(digits);
  });
}

}  // namespace khela
