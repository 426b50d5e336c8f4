#pragma once

#include <QString>

namespace platform {

// What became of a request to open a document with its program.
enum class OpenOutcome { Opened, NoAssociatedProgram, Failed };

// Opens documents with the desktop's associated program. Never builds a
// shell command. Tests install a recording double.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    virtual OpenOutcome open(const QString &path) = 0;
    // Lets the user choose a program for the document; true when offered.
    virtual bool openWith(const QString &path) = 0;
};

class QtDocumentOpener : public DocumentOpener {
public:
    OpenOutcome open(const QString &path) override;
    bool openWith(const QString &path) override;
};

DocumentOpener &documents();
void setDocuments(DocumentOpener *opener); // nullptr restores the desktop one

} // namespace platform
