// Memory images written byte by byte at the analyser's own offsets, given
// here as plain numbers: neither the image builder nor the field constants
// the import reads with are used, so a wrong constant cannot pass on both
// sides.
#include "tests/transfer/import_fixture.h"

#include <cstring>

namespace {

// Little-endian writes at an offset.
struct Image {
    // The writes below change bytes in place and do not lengthen the array, so an image must be
    // made at its full size first.
    QByteArray bytes;

    void u8(int at, int v) { bytes[at] = char(v & 0xFF); }
    // Low byte first, in two's complement: -206 is 0xFF32 and is written 32 FF; 65535, which ends
    // a chain of measures, is FF FF.
    void u16(int at, int v)
    {
        u8(at, v);
        u8(at + 1, v >> 8);
    }
    void f32(int at, float v)
    {
        // The bits are copied to an integer and taken out by shifts, so the image is the same on a
        // host of either byte order: 1.5f is 0x3FC00000 and is written 00 00 C0 3F.
        quint32 b;
        std::memcpy(&b, &v, 4);
        for (int k = 0; k < 4; ++k)
            u8(at + k, int(b >> (8 * k)));
    }
    // An 18-byte text field: the characters, then zeros.
    void text(int at, const char *t)
    {
        const QByteArray b(t);
        for (int k = 0; k < 18; ++k)
            u8(at + k, k < b.size() ? b[k] : 0);
    }
};

// A tag sector with one tag at slot `slot` (1024 + 256 x slot) pointing at
// its first measure.
Image tagSector(int slot, int firstMeasure)
{
    Image img{QByteArray(16384, '\0')};
    const int t = 1024 + 256 * slot;
    img.u8(t + 0, 0x55);
    img.u8(t + 1, slot + 1);
    img.text(t + 2, "ABCDEFGHIJKLMNOPQR"); // 18 characters: 16 are kept
    img.text(t + 20, "BOILER-7");
    img.text(t + 38, "Short name");
    img.text(t + 56, "Short address");
    img.text(t + 74, "Short city");
    img.text(t + 92, "0521 777");
    img.text(t + 110, "Operator");
    img.f32(t + 128, 1.5f);
    // Distinct values with alternating signs: a wrong offset gives another column's number, and a
    // read as unsigned turns -206 into 65330.
    const int p205to212[8] = {205, -206, 207, -208, 209, -210, 211, -212};
    for (int i = 0; i < 8; ++i)
        img.u16(t + 132 + 2 * i, p205to212[i]);
    img.u8(t + 148, 1);
    img.u8(t + 149, 2);
    img.u8(t + 150, 3);
    img.u8(t + 151, 4);
    // Tenths: 35 and -40 are expected as 3.5 and -4.0 in the two reference O2 columns, whereas the
    // next two words, 201 and -202, are expected unscaled.
    img.u16(t + 152, 35);
    img.u16(t + 154, -40);
    img.u16(t + 156, 201);
    img.u16(t + 158, -202);
    img.u8(t + 160, 13);
    img.u8(t + 161, 14);
    img.u8(t + 162, 15);
    img.u8(t + 163, 17);
    // The slot number of the tag's first measure; the chain goes on from there through each
    // measure's own next field.
    img.u16(t + 164, firstMeasure);
    img.u8(t + 166, 16);
    img.u8(t + 167, 23);
    img.u8(t + 168, 24);
    return img;
}

// The common head of measure slot n (384 + 64 x n) and its next slot.
int measureHead(Image &img, int n, int day, int month, int yy, int hour, int minute, int next)
{
    const int m = 384 + 64 * n;
    img.u8(m + 0, 1);
    img.u8(m + 1, day);
    img.u8(m + 2, month);
    img.u8(m + 3, yy);
    img.u8(m + 4, hour);
    img.u8(m + 5, minute);
    img.u16(m + 62, next);
    return m;
}

// Compares just the columns named in expected; others in the row are ignored. A failed ASSERT
// leaves this function, not the test that called it.
void expectRow(const QVariantMap &row, const QVariantMap &expected)
{
    ASSERT_FALSE(row.isEmpty()) << "no such row";
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Without this check a misspelt column would pass as null, since value() of a missing key
        // is an invalid QVariant.
        ASSERT_TRUE(row.contains(it.key())) << "no such column";
        // An invalid QVariant in the expected map stands for a database null. Numbers are compared
        // exactly as doubles, so the tests use values that binary fractions hold without rounding.
        if (!it.value().isValid())
            EXPECT_TRUE(row.value(it.key()).isNull());
        else if (it.value().typeId() == QMetaType::QString)
            EXPECT_EQ(row.value(it.key()).toString(), it.value().toString());
        else
            EXPECT_EQ(row.value(it.key()).toDouble(), it.value().toDouble());
    }
}

// What tagSector writes, as tabGroups should show it in both families. Starting date and param:218
// to param:221 are left out because the two families keep them in different places; each test adds
// its own.
const QVariantMap kTagColumns = {
    {"Plant ID", "ABCDEFGHIJKLMNOP"}, {"Boiler ID", "BOILER-7"}, {"Operator", "Operator"},
    {"param:200", 1.5},     {"param:205", 205},   {"param:206", -206}, {"param:207", 207},
    {"param:208", -208},    {"param:209", 209},   {"param:210", -210}, {"param:211", 211},
    {"param:212", -212},    {"Ref O2 for CO", 3.5}, {"Ref O2 for others", -4.0},
    {"param:201", 201},     {"param:202", -202},  {"param:213", 13},   {"param:214", 14},
    {"param:215", 15},      {"param:217", 17},    {"param:216", 16},   {"param:203", 23},
    {"param:204", 24},
};

TEST_F(ImportTest, FirstFamilyRecordsAtTheirOffsets)
{
    Image tags = tagSector(2, 5);
    // Bytes 169 on of a first-family tag are not read.
    for (int k = 169; k < 256; ++k)
        tags.u8(1024 + 512 + k, 0xEE);

    // The chain runs from slot 5 to slot 2, against slot order, so a reader that walked the slots
    // in sequence would get the measures the wrong way round.
    Image measures{QByteArray(384 + 64 * 8, '\0')};
    // The first measure of the tag, slot 5.
    int m = measureHead(measures, 5, 7, 3, 24, 21, 5, 2);
    measures.f32(m + 6, 1.25f);
    measures.f32(m + 10, 2.5f);
    measures.f32(m + 14, 3.75f);
    measures.f32(m + 18, 5.0f);
    measures.f32(m + 22, 2.25f); // the analysis's param:221
    measures.f32(m + 26, 12.75f);
    measures.f32(m + 30, 7.5f);
    measures.f32(m + 34, 8.5f);
    measures.f32(m + 38, 9.5f);
    measures.u8(m + 42, -1); // param:218: no value
    // Bytes 43 and 44 of the first measure go to the group, as param:219 and param:220; byte 45
    // stays with the measure, as param:222.
    measures.u8(m + 43, 19);
    measures.u8(m + 44, 20);
    measures.u8(m + 45, 22);
    measures.f32(m + 46, 180.5f);
    measures.f32(m + 50, 21.25f);
    measures.f32(m + 54, -0.5f);
    measures.u16(m + 58, 235);
    measures.u16(m + 60, -12);
    // The next and last one, slot 2.
    m = measureHead(measures, 2, 7, 3, 24, 21, 6, 65535);
    // The float offsets are the same as before, but the fifth value is now expected in Gas 5; in
    // the tag's first measure it was the group's param:221.
    for (int i = 0; i < 5; ++i)
        measures.f32(m + 6 + 4 * i, float(i + 1));
    measures.f32(m + 26, 6.5f);
    for (int i = 0; i < 3; ++i)
        measures.f32(m + 30 + 4 * i, float(i + 7));
    // If the last measure's bytes replaced those of the first, 127 would show up in param:218 to
    // param:220 of the group.
    measures.u8(m + 42, 0x7F); // 42 to 44 are not read here
    measures.u8(m + 43, 0x7F);
    measures.u8(m + 44, 0x7F);
    measures.u8(m + 45, -3);
    measures.f32(m + 46, 1.0f);
    measures.f32(m + 50, 2.0f);
    measures.f32(m + 54, 3.0f);
    measures.u16(m + 58, -5);
    measures.u16(m + 60, 300);

    ASSERT_TRUE(downloadImages(10, tags.bytes, measures.bytes).isEmpty());

    expectRow(dbRow("SELECT * FROM tabPlants"),
                  {{"Plant ID", "ABCDEFGHIJKLMNOP"}, {"Short Name", "Short name"},
                   {"Short Address", "Short address"}, {"Short City", "Short city"},
                   {"Telephone", "0521 777"}});
    expectRow(dbRow("SELECT * FROM tabGenerators"),
                  {{"Leak test - Plant type", 1}, {"Leak test - Length", 2},
                   {"Leak test - Diameter", 3}, {"Fuel", 4}, {"InstrumentID", 10}});
    QVariantMap group = kTagColumns;
    // These come from the first measure, slot 5: its date and its bytes 42, 43, 44 and 22.
    group.insert({{"Starting date", "2024-03-07T21:05:00"}, {"param:218", QVariant()},
                  {"param:219", 19}, {"param:220", 20}, {"param:221", 2.25}});
    expectRow(dbRow("SELECT * FROM tabGroups"), group);

    const QList<QVariantMap> rows = dbRows("SELECT * FROM tabMeasures ORDER BY \"param:254\"");
    ASSERT_EQ(rows.size(), 2);
    expectRow(rows[0], {{"param:250", 5}, {"param:254", "2024-03-07T21:05:00"},
                            {"Gas 1", 1.25}, {"Gas 2", 2.5}, {"Gas 3", 3.75}, {"Gas 4", 5.0},
                            {"Gas 5", QVariant()}, {"param:223", 12.75}, {"Gas 7", 7.5},
                            {"Gas 8", 8.5}, {"Gas 9", 9.5}, {"param:222", 22},
                            {"param:253", 180.5}, {"param:252", 21.25}, {"param:80", -0.5},
                            {"param:60", 235}, {"param:61", -12}});
    expectRow(rows[1], {{"param:250", 2}, {"param:254", "2024-03-07T21:06:00"},
                            {"Gas 1", 1}, {"Gas 5", 5}, {"param:223", 6.5}, {"Gas 7", 7},
                            {"Gas 9", 9}, {"param:222", -3}, {"param:253", 1},
                            {"param:252", 2}, {"param:80", 3}, {"param:60", -5},
                            {"param:61", 300}});

    // The text differs from the table: the first measure's fifth value prints as 2.25 although Gas
    // 5 is null there, and param:60 and param:61 print in tenths, 235 as 23.5 and -12 as -1.2. The
    // param:222 byte is not printed.
    EXPECT_EQ(lastFileLines().mid(1),
              (QStringList{"ABCDEFGHIJKLMNOP,5,3/7/24 9:5:0 PM,1.25,2.5,3.75,5,2.25,12.75,7.5,8.5,"
                           "9.5,180.5,21.25,-0.5,23.5,-1.2",
                           "ABCDEFGHIJKLMNOP,2,3/7/24 9:6:0 PM,1,2,3,4,5,6.5,7,8,9,1,2,3,-0.5,30"}));
}

TEST_F(ImportTest, SecondFamilyRecordsAtTheirOffsets)
{
    Image tags = tagSector(0, 3);
    // In this family param:218 to param:221 are in the tag itself, from byte 208, and not in the
    // first measure.
    tags.u8(1024 + 208, 218);
    tags.u8(1024 + 209, 219);
    tags.u8(1024 + 210, 220);
    tags.u8(1024 + 211, 0xEE); // not read
    tags.f32(1024 + 212, 22.5f);

    Image measures{QByteArray(384 + 64 * 4, '\0')};
    const int m = measureHead(measures, 3, 25, 12, 24, 12, 0, 65535);
    for (int i = 0; i < 9; ++i)
        measures.f32(m + 6 + 4 * i, float(i + 1) + 0.5f);
    measures.u8(m + 42, -5);
    measures.u8(m + 43, 30); // seconds
    measures.u8(m + 44, 0xEE); // 44 and 45 are not read
    measures.u8(m + 45, 0xEE);
    // The table keeps 248 and -246 as they are and the text prints 24.8 and -24.6; the next pair,
    // 123 and -45, is unscaled in both.
    measures.u16(m + 46, 248);
    measures.u16(m + 48, -246);
    measures.u16(m + 50, 123);
    measures.u16(m + 52, -45);
    measures.f32(m + 54, 1013.25f);
    measures.u16(m + 58, 5);
    measures.u16(m + 60, 0);

    AnalyserSettings selector0; // the auxiliary values are param:253 and param:252
    selector0.trhAux = 0;
    ASSERT_TRUE(downloadImages(12, tags.bytes, measures.bytes, selector0).isEmpty());

    QVariantMap group = kTagColumns;
    // The starting date has no seconds, while the measure's own time below keeps the 30 of byte
    // 43.
    group.insert({{"Starting date", "2024-12-25T12:00:00"}, {"param:218", 218},
                  {"param:219", 219}, {"param:220", 220}, {"param:221", 22.5}});
    expectRow(dbRow("SELECT * FROM tabGroups"), group);
    expectRow(dbRow("SELECT * FROM tabMeasures"),
                  {{"param:250", 3}, {"param:254", "2024-12-25T12:00:30"}, {"Gas 1", 1.5},
                   {"Gas 5", 5.5}, {"Gas 6", 6.5}, {"Gas 9", 9.5}, {"param:247", -5},
                   {"param:248", 248}, {"param:246", -246}, {"param:253", 123},
                   {"param:252", -45}, {"param:80", 1013.25}, {"param:60", 5},
                   {"param:61", 0}});

    EXPECT_EQ(lastFileLines().mid(1),
              QStringList{"ABCDEFGHIJKLMNOP,3,12/25/24 12:0:30 PM,1.5,2.5,3.5,4.5,5.5,6.5,7.5,"
                          "8.5,9.5,-5,24.8,-24.6,123,-45,1013.25,0.5,0"});
}

} // namespace
