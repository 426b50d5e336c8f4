/*
 * Sets up the oxygen fields and reads them back, testing the range again on reading so that a bad
 * entry is reported and never passed on.
 */
#include "measures/referencefield.h"

#include "core/errors.h"
#include "core/translate.h"
#include "core/unitoptions.h"
#include "ui/numberfield.h"

void SetUpReferenceField(NumberField *field)
{
    field->setRange(0, kMaxReferenceO2);
    field->setDecimals(1);
    field->setGroupingAllowed(false);
}

bool ReadReferenceO2(const NumberField *field, float &value)
{
    bool ok = false;
    const double typed = field->value(&ok);
    // Both limits are accepted. A failed reading may still return a number in range, such as 0, so
    // ok must hold too.
    if (ok && typed >= 0.0 && typed <= double(kMaxReferenceO2)) {
        value = float(typed);
        return true;
    }
    ShowErrorMsg(T(QStringLiteral("msg_WrongRefO2"),
                   QStringLiteral("\"%1%\" is not a reference oxygen: type a number from 0 to "
                                  "%2% with \"%3%\" as decimal separator"),
                   {field->text().trimmed(), QString::number(double(kMaxReferenceO2)),
                    field->sepDecimal()}));
    return false;
}
