#include "core/plantids.h"

#include <gtest/gtest.h>

namespace {

TEST(PlantIds, EmptyBlankAndControlCharacterIdsAreRefused)
{
    const struct {
        const char *id;
        IdFault plant;
        IdFault boiler;
    } cases[] = {
        {"", IdFault::Empty, IdFault::None},
        {"   ", IdFault::Empty, IdFault::Blank},
        {"P\t1", IdFault::ControlCharacter, IdFault::ControlCharacter},
        {"P\x7f", IdFault::ControlCharacter, IdFault::ControlCharacter},
        {" P 1 ", IdFault::None, IdFault::None},
        {"Caff\xc3\xa8", IdFault::None, IdFault::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(PlantIdFault(id), c.plant);
        EXPECT_EQ(BoilerIdFault(id), c.boiler);
    }
    EXPECT_EQ(PrintableId(QStringLiteral("A\r\nB\x01")), QStringLiteral("A\uFFFD\uFFFDB\uFFFD"));
}

} // namespace
