/*
 * Checks platform helpers against exact bytes or message fragments: changing one key of an INI
 * text and writing it to a file, finding the working folder under a Wine prefix or an environment
 * override, finding and deleting table files in any letter case, and refusing inputs that are not
 * regular files or are too large. Each test works in its own QTemporaryDir, and tests that set
 * environment variables unset them again.
 */
#include "platform/document_bytes.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/input_file.h"
#include "platform/work_dir.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

using namespace quintaro;
using namespace quintaro::test;

TEST(Ini, ChangesOnlyThatOneKey)
{
    // A missing section is appended; before that, a last line without an ending gets one. Section
    // and key match in any letter case and keep their spelling and indentation. Only the text
    // after '=' is replaced ("  transformado = 0 " becomes "  transformado =1"). A new key goes
    // after the section's last key, before the blank line. The file's own line ending is reused,
    // CRLF or LF.
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"newFile", "", "[Transformadores]\r\nTransformado=1\r\n"},
        {"replaceValueKeepRest",
         "; Velmora\r\n[Otra]\r\nTransformado=5\r\n[transformadores]\r\n  transformado = 0 \r\nX=1\r\n",
         "; Velmora\r\n[Otra]\r\nTransformado=5\r\n[transformadores]\r\n  transformado =1\r\nX=1\r\n"},
        {"keyAddedToSection", "[Transformadores]\nX=1\n\n[B]\nY=2\n",
         "[Transformadores]\nX=1\nTransformado=1\n\n[B]\nY=2\n"},
        {"sectionAddedAfterUnterminatedLine", "[A]\nX=1", "[A]\nX=1\n[Transformadores]\nTransformado=1\n"},
        {"lastLineWithoutEnding", "[Transformadores]\r\nX=1", "[Transformadores]\r\nX=1\r\nTransformado=1\r\n"},
    };
    // iniWithValue works on bytes alone, with no file involved.
    for (const auto& c : cases)
        EXPECT_EQ(iniWithValue(c.before, QStringLiteral("Transformadores"), QStringLiteral("Transformado"),
                               QStringLiteral("1")),
                  c.after)
            << c.name;
}

TEST(Ini, WritesFileAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmora.ini"));
    // The file does not exist yet, so it is made with CRLF line endings and the negative value
    // written as "-1".
    writeIniInteger(path, QStringLiteral("Transformadores"), QStringLiteral("Transformado"), -1);
    EXPECT_EQ(readFile(path), QByteArray("[Transformadores]\r\nTransformado=-1\r\n"));

    // The folder "no" is missing, so a RunError must be thrown. ADD_FAILURE fails the test if the
    // write succeeds.
    const QString unwritable = dir.filePath(QStringLiteral("no/Velmora.ini"));
    try {
        writeIniInteger(unwritable, QStringLiteral("Transformadores"), QStringLiteral("Transformado"), 1);
        ADD_FAILURE();
    } catch (const RunError& e) {
        // The message starts with the path in native separators, then " (" and the reason.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("No se puede escribir el resultado en %1 (").arg(QDir::toNativeSeparators(unwritable))))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("no existe"))) << e.message().toStdString();
    }
}

TEST(WorkDirectory, FollowsWinePrefixWithoutRegardToCase)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Linux only: on Windows the working directory is C:\\VTEMP itself";
#endif
    QTemporaryDir home;
    // The folders are stored as Drive_C, vtemp and Sauce, so both lookups must match them
    // regardless of letter case.
    QDir(home.path()).mkpath(QStringLiteral("prefix/Drive_C/vtemp/Sauce"));
    qputenv("WINEPREFIX", home.filePath(QStringLiteral("prefix")).toUtf8());
    // With QUINTARO_VTEMP unset, WINEPREFIX alone decides the path.
    qunsetenv("QUINTARO_VTEMP");
    EXPECT_EQ(WorkDir::defaultPath(), home.filePath(QStringLiteral("prefix/Drive_C/vtemp")));
    EXPECT_EQ(WorkDir::mapWindowsPath(QStringLiteral("c:\\vtemp\\sauce")),
              home.filePath(QStringLiteral("prefix/Drive_C/vtemp/Sauce")));

    // A set QUINTARO_VTEMP wins over WINEPREFIX. Its folder does not exist yet, and prepare() must
    // create it.
    qputenv("QUINTARO_VTEMP", home.filePath(QStringLiteral("elsewhere")).toUtf8());
    EXPECT_EQ(WorkDir::defaultPath(), home.filePath(QStringLiteral("elsewhere")));
    const WorkDir made = WorkDir::prepare();
    EXPECT_TRUE(QFileInfo(made.path()).isDir());
    // Both variables are cleared so later tests see the environment unchanged.
    qunsetenv("QUINTARO_VTEMP");
    qunsetenv("WINEPREFIX");
}

TEST(WorkDirectory, TablesFoundAndDeletedInEveryLetterCase)
{
    QTemporaryDir temp;
    const WorkDir dir(temp.path());
    // Only a lower-case file exists; on Linux tablePath must return that stored name.
    writeFile(temp.filePath(QStringLiteral("soluc.dbf")), "x");
#ifdef Q_OS_WIN
    // The file system ignores letter case; the name as stored is not asked for.
    EXPECT_EQ(
        dir.tablePath(QStringLiteral("SOLUC")).compare(temp.filePath(QStringLiteral("soluc.dbf")), Qt::CaseInsensitive),
        0);
#else
    EXPECT_EQ(dir.tablePath(QStringLiteral("SOLUC")), temp.filePath(QStringLiteral("soluc.dbf")));
#endif
    // No ASIGT file exists, so the path is built from the name as asked, plus ".DBF".
    EXPECT_EQ(dir.tablePath(QStringLiteral("ASIGT")), temp.filePath(QStringLiteral("ASIGT.DBF")));
#ifdef Q_OS_WIN
    // One file can have only one letter case here.
    const char* const names[] = {"proft.dbf", "Proft.Mdx", "PROFTX.DBF"};
#else
    // PROFT.DBF and proft.dbf can exist together only on a file system that tells letter cases
    // apart.
    const char* const names[] = {"PROFT.DBF", "proft.dbf", "Proft.Mdx", "PROFTX.DBF"};
#endif
    for (const char* name : names)
        writeFile(temp.filePath(QString::fromLatin1(name)), "x");
    // Every file of PROFT is deleted, in any case and with either extension. PROFTX.DBF stays
    // because its base name differs.
    dir.removeTableFiles(QStringLiteral("PROFT"));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), (QStringList{"PROFTX.DBF", "soluc.dbf"}));
}

TEST(WorkDirectory, RefusesAFileWhereTheFolderShouldBe)
{
    QTemporaryDir temp;
    // A plain file takes the working folder's name, so prepare() must throw rather than use it.
    writeFile(temp.filePath(QStringLiteral("VTEMP")), "x");
    EXPECT_THROW(WorkDir::prepare(temp.filePath(QStringLiteral("VTEMP"))), RunError);
}

// What a person names as an input is looked at before it is read: a file is read; what is not
// one, or is past the size limit, is refused for what it is, and never waited on.
TEST(Inputs, OpenedOnlyWhenTheyAreRegularFilesOfASaneSize)
{
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("escuela.xml"));
    writeFile(file, "<datosGHC/>");
    const QString sparse = temp.filePath(QStringLiteral("enorme.xml"));
    {
        QFile big(sparse);
        // Resizing an empty file to one byte past kMaxDocumentBytes gives a file that the size
        // check alone must refuse.
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(kMaxDocumentBytes + 1));
    }
    struct Case {
        const char* name;
        QString path;
        const char* said; // empty: read
    };
    std::vector<Case> cases = {
        {"file", file, ""},
        {"missing", temp.filePath(QStringLiteral("no.xml")), "no existe"},
        {"folder", temp.path(), "es una carpeta"},
        {"tooLarge", sparse, "más de los 512 MB"},
    };
#ifndef _WIN32
    const QString fifo = temp.filePath(QStringLiteral("tuberia.xml"));
    // A FIFO is refused before it is opened, so reading never blocks waiting for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    cases.push_back({"fifo", fifo, "es una tubería (FIFO)"});
    // /dev/zero would yield bytes without end.
    cases.push_back({"device", QStringLiteral("/dev/zero"), "es un dispositivo"});
#endif
    for (const Case& c : cases) {
        const std::string error = runErrorOf([&] { readInput(c.path, kMaxDocumentBytes, QStringLiteral("el documento")); });
        // An empty said string means the file must be read and no error raised.
        if (*c.said == 0) {
            EXPECT_EQ(error, "(no error)") << c.name;
            EXPECT_EQ(readInput(c.path, kMaxDocumentBytes, QStringLiteral("el documento")), QByteArray("<datosGHC/>"));
            continue;
        }
        // Every refusal begins with "No se puede leer " and the name passed in, "el documento".
        EXPECT_NE(error.find(std::string("No se puede leer el documento ")), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.name << ": " << error;
    }
    // A document's pieces go through the same look: the sparse file is refused without a byte read.
    EXPECT_NE(runErrorOf([&] { DocumentPieces pieces(sparse); }).find("más de los 512 MB"), std::string::npos);
    // Only the size check refused the file, so the bytes-read count for that path stays at zero.
    EXPECT_EQ(documentBytesRead(sparse), 0);
}
