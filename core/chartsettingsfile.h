#pragma once

#include "core/chartsettings.h"

#include <QString>

// Reading and writing chart settings files: JSON text in UTF-8 with a
// "version" field (data/resources/README.md describes every key). Keys the
// program does not know are skipped and keys a file leaves out take their
// defaults, so that a hand-edited file needs only what it changes; a key of
// the wrong type or with a value out of its range makes the file invalid.

constexpr int kChartFileVersion = 1;   // the version this program reads and writes
constexpr int kAnyChannelCount = -1;   // no channel count required
// The largest file and the longest text (a title, a font family, a format)
// a chart settings file may hold; a file beyond them is invalid.
constexpr qint64 kMaxChartFileBytes = 1024 * 1024;
constexpr int kMaxChartFileText = 256;

// Numbered errors of the chart settings files (the description names the
// file and, for an invalid file, the key and what is wrong with it).
constexpr qint32 kErrChartFileNotFound = 53;   // no such file
constexpr qint32 kErrChartFileAccess = 75;     // a folder, unreadable, or cannot be written
constexpr qint32 kErrChartFileInvalid = 9101;  // no JSON object, or a key of the wrong type or value
constexpr qint32 kErrChartFileVersion = 9102;  // no version, or a version of another program release
constexpr qint32 kErrChartChannelCount = 9103; // not the channel count the caller requires

// Reads the file at path. With requiredChannels 0 or more, a file that
// defines another number of channels is refused with kErrChartChannelCount
// (after every other check, so that this error means "a good file with the
// wrong channel count"). Raises platform::Error with the numbers above.
ChartSettings ReadChartSettings(const QString &path, int requiredChannels = kAnyChannelCount);

// Writes the settings to path, replacing the file only once the whole text
// is written; the file's folder is made when missing. Raises platform::Error
// (kErrChartFileAccess) when the file cannot be written.
void WriteChartSettings(const QString &path, const ChartSettings &settings);

// The same for the windows, which report through the error record: the
// outcome is recorded in gErr with the given procedure text (number 0 on
// success), and the result says whether it succeeded. settings is changed
// only by a successful load.
bool LoadChartSettings(const QString &path, ChartSettings &settings, const QString &procedure,
                       int requiredChannels = kAnyChannelCount);
bool SaveChartSettings(const QString &path, const ChartSettings &settings,
                       const QString &procedure);
