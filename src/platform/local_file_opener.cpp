/*
 * Decides whether opening a local file could run code and, if it could, reveals the file in its
 * folder instead of handing it to the desktop. isRunnableFile applies its tests from cheapest to
 * costliest: link resolution and file type, the suffix of both the link and its target, execute
 * bits, the first bytes, and finally the content type. Any hit, and any doubt, counts as runnable.
 * The write helpers give downloaded files no execute bits and strip those bits from files that
 * arrived another way.
 */
#include "platform/local_file_opener.h"

#include "platform/desktop_url_handler.h"
#include "platform/file_revealer.h"
#include "util/log.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

namespace kivo {

namespace {

// Names that desktops run, install or hand to an interpreter when opened.
// Lower case, without the dot; the last suffix is what counts.
const QSet<QString>& runnableSuffixes() {
    // Compared against the lower-cased last suffix: "Setup.TAR.SH" gives "SH", which becomes "sh"
    // and matches.
    static const QSet<QString> suffixes{
        // launchers and scripts
        u"desktop"_qs,
        u"sh"_qs,
        u"bash"_qs,
        u"zsh"_qs,
        u"csh"_qs,
        u"ksh"_qs,
        u"fish"_qs,
        u"command"_qs,
        u"py"_qs,
        u"pyc"_qs,
        u"pyw"_qs,
        u"pl"_qs,
        u"rb"_qs,
        u"php"_qs,
        u"js"_qs,
        u"mjs"_qs,
        u"vbs"_qs,
        u"ps1"_qs,
        u"bat"_qs,
        u"cmd"_qs,
        u"lua"_qs,
        u"tcl"_qs,
        u"jnlp"_qs,
        // programs and libraries
        u"run"_qs,
        u"bin"_qs,
        u"out"_qs,
        u"elf"_qs,
        u"so"_qs,
        u"ko"_qs,
        u"exe"_qs,
        u"com"_qs,
        u"scr"_qs,
        u"dll"_qs,
        u"jar"_qs,
        u"appimage"_qs,
        // installers and packages
        u"deb"_qs,
        u"rpm"_qs,
        u"msi"_qs,
        u"msix"_qs,
        u"apk"_qs,
        u"snap"_qs,
        u"flatpak"_qs,
        u"flatpakref"_qs,
        u"flatpakrepo"_qs,
        u"pkg"_qs,
        u"dmg"_qs,
        u"xpi"_qs,
        u"crx"_qs,
    };
    return suffixes;
}

// Content types the desktop would run rather than show.
const QStringList& runnableMimeTypes() {
    // Checked with inherits, so a content type derived from one of these counts as well.
    static const QStringList types{
        u"application/x-executable"_qs,
        u"application/x-sharedlib"_qs,
        u"application/x-pie-executable"_qs,
        u"application/x-shellscript"_qs,
        u"application/x-desktop"_qs,
        u"application/x-msdownload"_qs,
        u"application/x-ms-dos-executable"_qs,
        u"application/x-msi"_qs,
        u"application/vnd.debian.binary-package"_qs,
        u"application/x-rpm"_qs,
        u"application/x-java-archive"_qs,
        u"application/x-appimage"_qs,
        u"application/x-executable-script"_qs,
        u"text/x-python"_qs,
        u"text/x-python3"_qs,
        u"application/x-perl"_qs,
        u"application/x-ruby"_qs,
        u"application/javascript"_qs,
    };
    return types;
}

bool hasExecuteBit(const QFileInfo& info) {
    // Any single execute bit, for owner, user, group or others, is enough.
    return info.permissions() &
           (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther);
}

// "#!" scripts, ELF programs and DOS/Windows programs by their first bytes.
bool hasProgramHeader(const QString& path, bool* readable) {
    QFile file(path);
    // An unopenable file is reported through the flag so that the caller can count it as runnable.
    if (!file.open(QIODevice::ReadOnly)) {
        *readable = false;
        return false;
    }
    *readable = true;
    // Four bytes cover the longest prefix checked; a shorter file is compared against whatever was
    // read.
    const QByteArray head = file.read(4);
    return head.startsWith("#!") ||
           head.startsWith("\x7f"
                           "ELF") ||
           head.startsWith("MZ");
}

bool hasRunnableContentType(const QString& path) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path);
    // Returns true at the first runnable type the file's type inherits.
    for (const QString& runnable : runnableMimeTypes())
        if (type.inherits(runnable)) return true;
    return false;
}

} // namespace

bool isRunnableFile(const QString& path) {
    const QFileInfo link(path);
    // canonicalFilePath resolves every link and is empty when the target does not exist.
    const QString target = link.canonicalFilePath();
    if (target.isEmpty()) return true; // dangling link or vanished: nothing safe to open
    const QFileInfo info(target);
    // Folders are not runnable; they go to the file manager.
    if (info.isDir()) return false;
    if (!info.isFile()) return true; // devices, sockets, pipes
    // The link's own name counts too: "notes.txt -> setup.sh" and the reverse.
    if (runnableSuffixes().contains(info.suffix().toLower()) ||
        runnableSuffixes().contains(link.suffix().toLower()))
        return true;
    // Only the target's execute bits count, not the link's.
    if (hasExecuteBit(info)) return true;
    bool readable = true;
    // A file that cannot be read is treated as runnable, because its header cannot be checked.
    if (hasProgramHeader(target, &readable) || !readable) return true;
    return hasRunnableContentType(target);
}

LocalFileOpenResult openLocalFile(const QString& path, FileRevealer& revealer) {
    const QFileInfo info(path);
    // A dangling link fails exists() and is reported as Missing.
    if (path.isEmpty() || !info.exists()) return LocalFileOpenResult::Missing;
    // The absolute path is used so the check and the hand-over see the same file whatever the
    // working directory.
    const QString absolute = info.absoluteFilePath();
    if (isRunnableFile(absolute)) {
        logLine(
            QStringLiteral("[file] shown in its folder instead of run: %1").arg(info.fileName()));
        revealer.reveal(absolute);
        return LocalFileOpenResult::Revealed;
    }
    // Only files that passed isRunnableFile reach the desktop.
    if (handOverToDesktop(QUrl::fromLocalFile(absolute))) return LocalFileOpenResult::Opened;
    logLine(QStringLiteral("[file] the desktop did not open %1").arg(info.fileName()));
    return LocalFileOpenResult::Failed;
}

bool writeDownloadedFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit, so the target is either the
    // old file or the complete new one.
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Set before the rename, so the file never appears with execute bits.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                             QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther))
        return false;
    // A short write cancels the save and leaves the target untouched.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool clearExecutePermission(const QString& path) {
    QFileInfo info(path);
    // Links, folders and missing paths are refused, so a target's permissions are never changed
    // through a link.
    if (!info.isFile() || info.isSymLink()) return false;
    // Only the execute bits are removed, so for example 0755 becomes 0644.
    const QFile::Permissions without = info.permissions() & ~(QFile::ExeOwner | QFile::ExeUser |
                                                              QFile::ExeGroup | QFile::ExeOther);
    return QFile::setPermissions(path, without);
}

} // namespace kivo
