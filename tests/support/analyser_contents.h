#pragma once

#include "analyser/imagebuilder.h"

#include <QDateTime>
#include <QString>

// What the tests store in analysers: tags and measures for the image
// builder, so that each test names only the values it is about.

// A tag of a plant and a boiler, everything else 0.
inline TagSpec tagFor(const QString &plant, const QString &boiler)
{
    TagSpec t;
    t.plant = plant;
    t.boiler = boiler;
    return t;
}

// A measure taken at `when`, every value 0 (slot -1: the next free slot).
inline MeasureSpec measureAt(const QDateTime &when, int slot = -1)
{
    MeasureSpec m;
    m.when = when;
    m.slot = slot;
    return m;
}

// A first-family measure with a value in every place the family writes.
inline MeasureSpec fullMeasure(const QDateTime &when, int p222 = 0, int slot = -1)
{
    MeasureSpec m = measureAt(when, slot);
    m.gas = {20.5f, 3.25f, 100, 0.5f, 4.5f, 9, 1.5f, 2.5f, 3.5f};
    m.param223 = 12.75f;
    m.param222 = p222;
    m.param253 = 180.5f;
    m.param252 = 21.25f;
    m.param80 = -0.5f;
    m.param60 = 235;
    m.param61 = -12;
    return m;
}

// A tag with a value in every field (first family: param218 -1, no value).
inline TagSpec fullTag()
{
    TagSpec t = tagFor(QStringLiteral("P-001"), QStringLiteral("Boiler 1"));
    t.shortName = QStringLiteral("Rossi");
    t.shortAddress = QStringLiteral("Via Roma 1");
    t.shortCity = QStringLiteral("Torino");
    t.telephone = QStringLiteral("011 123456");
    t.operatorName = QStringLiteral("Mario");
    t.param200 = 1.5f;
    t.param205to212 = {1, -2, 3, -4, 5, -6, 7, -8};
    t.leakType = 1;
    t.leakLength = 2;
    t.leakDiameter = 3;
    t.fuel = 4;
    t.refO2CO = 30;
    t.refO2Others = -155;
    t.param201 = 201;
    t.param202 = -202;
    t.param203 = 3;
    t.param204 = 4;
    t.param213 = 13;
    t.param214 = 14;
    t.param215 = 15;
    t.param216 = 16;
    t.param217 = 17;
    t.param218 = -1;
    t.param219 = 127;
    t.param220 = 0;
    t.param221 = 2.25f;
    return t;
}
