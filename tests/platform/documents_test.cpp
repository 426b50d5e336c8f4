#include "platform/documents.h"
#include "tests/support/test_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A desktop of the test's making: PATH holds only a folder with an xdg-mime
// that answers as given, so that nothing of the real desktop is started.
class FakeDesktop {
public:
    FakeDesktop(const TestFolder &folder, const QByteArray &defaultProgram)
        : oldPath_(qgetenv("PATH"))
    {
        const QString tool = folder.write(
            QStringLiteral("bin/xdg-mime"), "#!/bin/sh\necho '" + defaultProgram + "'\n");
        QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
        qputenv("PATH", folder.file(QStringLiteral("bin")).toLocal8Bit());
    }
    ~FakeDesktop() { qputenv("PATH", oldPath_); }

private:
    QByteArray oldPath_;
};

TEST(Documents, ADocumentWithoutAProgramForItsTypeIsToldApart)
{
    TestFolder folder;
    const QString manual = folder.write(QStringLiteral("manual.pdf"), "%PDF-1.4\n");
    platform::QtDocumentOpener opener;
    {
        FakeDesktop desktop(folder, "");
        EXPECT_EQ(opener.open(manual), platform::OpenOutcome::NoAssociatedProgram);
        EXPECT_EQ(opener.open(folder.file(QStringLiteral("missing.pdf"))),
                  platform::OpenOutcome::Failed);
    }
    {
        // A program is named: the open is tried (and, with no opener on this
        // PATH, fails rather than claiming there is no program).
        FakeDesktop desktop(folder, "viewer.desktop");
        EXPECT_NE(opener.open(manual), platform::OpenOutcome::NoAssociatedProgram);
    }
}

} // namespace
