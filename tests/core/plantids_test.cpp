/*
 * Checks which plant and boiler IDs are refused and when two IDs count as one. An IdIndex is
 * filled with the stored IDs by add and then asked, either for the stored spelling of an ID or
 * whether a row may take it. Letter case makes no difference, for accented letters too, but an
 * accent does: Caffè and Caffe are two IDs.
 */
#include "core/plantids.h"

#include <gtest/gtest.h>

namespace {

TEST(PlantIds, EmptyBlankAndControlCharacterIdsAreRefused)
{
    const struct {
        const char *id;
        IdFault plant;
        // The two rules differ for IDs without visible characters: a boiler ID may be empty but
        // not blank, while a plant ID of blanks counts as empty and is refused.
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
    // Each control character is replaced by its own mark, so CR LF gives two and the text keeps
    // its length of five.
    EXPECT_EQ(PrintableId(QStringLiteral("A\r\nB\x01")), QStringLiteral("A\uFFFD\uFFFDB\uFFFD"));
}

TEST(PlantIds, AnIdFindsTheStoredOneOfAnyLetterCaseItsOwnSpellingFirst)
{
    // Rossi and ROSSI are both stored. ROSSI finds itself by its exact spelling; rossi matches
    // neither exactly and gets Rossi, which was added first.
    IdIndex index;
    for (const char *stored : {"L'Aquila Caff\xc3\xa8", "Rossi", "ROSSI", "\xc3\x96l"})
        index.add(QString::fromUtf8(stored));
    const struct {
        const char *id;
        const char *found; // nullptr: none
    } cases[] = {
        {"L'AQUILA CAFF\xc3\x88", "L'Aquila Caff\xc3\xa8"},
        {"l'aquila caff\xc3\xa8", "L'Aquila Caff\xc3\xa8"},
        {"ROSSI", "ROSSI"},
        {"rossi", "Rossi"},
        {"\xc3\xb6L", "\xc3\x96l"},
        {"L'Aquila Caffe", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const std::optional<QString> found = index.find(QString::fromUtf8(c.id));
        ASSERT_EQ(found.has_value(), c.found != nullptr);
        if (found) {
            EXPECT_EQ(*found, QString::fromUtf8(c.found));
        }
    }
}

// A renamed row may take any ID no other stored ID is the same as: its own
// in another letter case too.
TEST(PlantIds, AnIdIsTakenWhenAnotherStoredIdIsTheSameId)
{
    IdIndex index;
    // "Bär" and "BÄR": a pair of one ID a file of an older version may hold.
    for (const char *stored : {"Caff\xc3\xa8", "B\xc3\xa4r", "B\xc3\x84R", "Rossi"})
        index.add(QString::fromUtf8(stored));
    const struct {
        const char *id;
        // The stored ID of the row being renamed, which is left out of the comparison. ROSSI is
        // free for the row Rossi because its only match is that row itself.
        const char *own;
        bool taken;
    } cases[] = {
        {"CAFF\xc3\x88", "Rossi", true}, {"CAFF\xc3\x88", "Caff\xc3\xa8", false},
        {"ROSSI", "Rossi", false},       {"b\xc3\xa4r", "B\xc3\xa4r", true}, // "BÄR" is the same ID
        {"Caffe", "Rossi", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(index.takenByAnother(QString::fromUtf8(c.id), QString::fromUtf8(c.own)), c.taken);
    }
}

} // namespace
