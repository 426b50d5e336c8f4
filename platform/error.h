#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace platform {

// A numbered error as the program reports it: number, description and the
// source that raised it. Every library of the program raises this type (or a
// type derived from it), so one catch turns any failure into an error record.
class Error : public std::exception {
public:
    Error(qint32 number, QString description, QString source = QString(),
          qint32 helpContext = 0, QString helpFile = QString());

    qint32 number() const { return number_; }
    const QString &description() const { return description_; }
    const QString &source() const { return source_; }
    qint32 helpContext() const { return helpContext_; }
    const QString &helpFile() const { return helpFile_; }

    const char *what() const noexcept override { return what_.constData(); }

private:
    qint32 number_;
    QString description_;
    QString source_;
    qint32 helpContext_;
    QString helpFile_;
    QByteArray what_;
};

} // namespace platform
