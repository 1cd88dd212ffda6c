#pragma once
// Keeps an amount field to the digits 0-9: anything else typed or pasted is dropped as
// the text changes (an integer field alone would still take a leading minus sign).
namespace khela {

class InputField;

void KeepDigitsOnly(InputField* field);

}  // namespace khela
