#pragma once

class NumberField;

// The reference-oxygen fields of the measures window and the units dialog:
// a percentage from 0 to kMaxReferenceO2 (core/unitoptions.h) with one
// decimal, typed in the user's locale without a thousands separator (a
// field this small never needs one; where the locale groups with the
// character another locale writes decimals with, "3,5" or "3.5" would be
// ambiguous).

// Gives a number field the range, the decimals and the reading of a
// reference-oxygen field.
void SetUpReferenceField(NumberField *field);

// The value typed in a reference field. A text that is no number of the
// user's locale, or a number outside 0 to kMaxReferenceO2, is refused with
// an error message that names the text and what the field takes; false
// then, and value is left alone.
bool ReadReferenceO2(const NumberField *field, float &value);
