// Finding files inside an unpacked package: the start page, a page path, a
// request URL, and the folder normalisation after unpacking.

#include "services/mini_programs/mini_package_manager.h"

#include "json/json_readers.h"
#include "json/json_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace kivo::MiniPackageManager {

namespace {

constexpr const char* kAppJson = "app.json";
constexpr const char* kIndexHtml = "index.html";

// Joins with one "/" and no cleaning, so "a" and "b" give "a/b", and a trailing "/" on folder
// leaves "//".
QString join(const QString& folder, const QString& name) {
    return folder + u'/' + name;
}

// Whether path names a regular file inside root once both are canonical:
// neither "..", nor a link, nor a decoded "%2F" can lead a page out.
bool isPackageFile(const QString& root, const QString& path) {
    // canonicalFilePath is empty for a path that does not exist, so a missing root refuses every
    // path.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty()) return false;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Appending "/" keeps a sibling such as "/pkg2" from passing as inside "/pkg"; the root itself
    // fails too.
    if (canonical.isEmpty() || !canonical.startsWith(canonicalRoot + u'/')) return false;
    return QFileInfo(canonical).isFile();
}

// The path returned is cleaned but not canonical, so a link that resolves inside the package keeps
// its written name.
std::optional<QString> acceptable(const QString& root, const QString& path) {
    if (!isPackageFile(root, path)) return std::nullopt;
    return QDir::cleanPath(path);
}

// A dangling link still counts as existing, so findFile can return it and uniqueSibling never
// reuses its name.
bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The start page "app.json" names: its "entry", else the first of its
// "pages" when that is an array of texts, else "index.html".
QString startPage(const std::optional<QJsonObject>& description) {
    if (description) {
        if (auto entry = stringFlex(description->value(QLatin1StringView("entry")))) return *entry;
        // An empty "pages" array, or one holding any non-text, falls through to index.html.
        const QJsonValue pages = description->value(QLatin1StringView("pages"));
        if (pages.isArray()) {
            const QJsonArray list = pages.toArray();
            const bool allTexts = std::all_of(list.begin(), list.end(),
                                              [](const QJsonValue& v) { return v.isString(); });
            if (allTexts && !list.isEmpty()) return list.first().toString();
        }
    }
    return QString::fromLatin1(kIndexHtml);
}

QString lastComponent(const QString& path) {
    // Empty parts are skipped: "a/b/" gives "b", and "/" or "" gives an empty text.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

// The first path component of `inner` below `outer`, when inner lies below.
std::optional<QString> firstComponentBelow(const QString& inner, const QString& outer) {
    // Equal paths give an empty rest and so nullopt; inner "/r/x/y" below outer "/r" gives "x".
    const auto rest = relativePath(inner, outer);
    if (!rest || rest->isEmpty()) return std::nullopt;
    return rest->section(u'/', 0, 0);
}

QString uniqueSibling(const QString& folder, const QString& stem) {
    // Tries stem1, stem2 and so on until a name is free, for example ".kivo-lift-1"; the loop has
    // no upper bound.
    for (int i = 1;; ++i) {
        const QString candidate = join(folder, stem + QString::number(i));
        if (!exists(candidate)) return candidate;
    }
}

void removeItem(const QString& path) {
    const QFileInfo info(path);
    // A link to a folder is removed as a file, so the folder it points to keeps its contents.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

std::optional<QJsonObject> readAppJson(const QString& root) {
    QFile file(join(root, QString::fromLatin1(kAppJson)));
    // Returns nothing when app.json is absent, is not a regular file, cannot be opened, is larger
    // than kMaxAppJsonBytes, or fails to parse as an object.
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) return {};
    if (file.size() > kMaxAppJsonBytes) return {};
    return parseJsonObject(file.read(kMaxAppJsonBytes));
}

// The title comes from window.navigationBarTitleText, else from "name", else from the fallback; an
// unreadable app.json always gives the fallback.
QString windowTitle(const QString& root, const QString& fallbackName) {
    const auto description = readAppJson(root);
    if (!description) return fallbackName;
    const QJsonValue window = description->value(QLatin1StringView("window"));
    if (window.isObject()) {
        if (auto title =
                stringFlex(window.toObject().value(QLatin1StringView("navigationBarTitleText"))))
            return *title;
    }
    return stringFlex(description->value(QLatin1StringView("name"))).value_or(fallbackName);
}

std::optional<QString> findFile(const QString& named, const QString& folder, int maxDepth,
                                int depth) {
    // A depth-first search. Each folder is checked for the name directly before its subfolders,
    // which are taken in name order. Hidden folders are searched, but links to folders are not. An
    // empty name matches nothing, yet the whole tree is still walked.
    if (depth > maxDepth) return std::nullopt;
    const QString direct = join(folder, named);
    if (!named.isEmpty() && exists(direct)) return direct;
    const QStringList children = QDir(folder).entryList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString& child : children)
        if (auto found = findFile(named, join(folder, child), maxDepth, depth + 1)) return found;
    return std::nullopt;
}

std::optional<QString> resolvePageFile(const QString& root,
                                       const std::optional<QString>& pagePath) {
    // Drops everything from the first "?" and one leading "/"; " /pages/a?x=1 " becomes "pages/a".
    QString page = pagePath.value_or(QString()).trimmed();
    if (const qsizetype mark = page.indexOf(u'?'); mark >= 0) page.truncate(mark);
    if (page.startsWith(u'/')) page.remove(0, 1);
    // A page named by the description is taken as written.
    if (page.isEmpty()) page = startPage(readAppJson(root));

    // A page without ".html" tries "<page>.html" first, then "<page>/index.html", and last the
    // page as written. For example "pages/a" tries pages/a.html, pages/a/index.html, then pages/a.
    if (!page.endsWith(QLatin1StringView(".html"), Qt::CaseInsensitive)) {
        if (auto file = acceptable(root, join(root, page) + QStringLiteral(".html"))) return file;
        if (auto file = acceptable(root, join(join(root, page), QString::fromLatin1(kIndexHtml))))
            return file;
    }
    if (auto file = acceptable(root, join(root, page))) return file;
    // The last resorts take the first match in name order: a file with the page's last component
    // up to six levels down, then any index.html up to four levels down.
    if (auto found = findFile(lastComponent(page), root, 6))
        if (auto file = acceptable(root, *found)) return file;
    if (auto found = findFile(QString::fromLatin1(kIndexHtml), root, 4))
        return acceptable(root, *found);
    return std::nullopt;
}

std::optional<QString> fileURL(const QUrl& requestURL, const QString& packageRoot) {
    // Fully decoded, so "%2F" and "%2E" are already "/" and "." when acceptable checks
    // containment; an empty path gives the start page.
    QString path = requestURL.path(QUrl::FullyDecoded);
    if (path.startsWith(u'/')) path.remove(0, 1);
    if (path.isEmpty()) return resolvePageFile(packageRoot);
    // A NUL would cut the path short below the file API.
    if (path.contains(QChar(u'\0'))) return std::nullopt;
    return acceptable(packageRoot, join(packageRoot, path));
}

std::optional<QString> relativePath(const QString& file, const QString& root) {
    // Both paths are cleaned, not made canonical. File "/r/a/../b" with root "/r/" gives "b",
    // equal paths give an empty text, and "/r2/x" is not below "/r".
    const QString f = QDir::cleanPath(file);
    QString r = QDir::cleanPath(root);
    if (f == r) return QString();
    if (!r.endsWith(u'/')) r += u'/';
    if (!f.startsWith(r)) return std::nullopt;
    return f.mid(r.size());
}

QUrl pageURL(const QString& appId, const QString& file, const QString& root,
             const std::optional<QString>& pagePath) {
    QString path = relativePath(file, root).value_or(QString());
    // A file outside root, or the root itself, is addressed by its bare file name.
    if (path.isEmpty()) path = QFileInfo(file).fileName();
    QUrl url;
    url.setScheme(QStringLiteral("zorq-mp"));
    url.setHost(pageHost(appId));
    // In DecodedMode a "%" or "#" in a file name is encoded as data and not read as an escape or a
    // fragment.
    url.setPath(u'/' + path, QUrl::DecodedMode);
    if (pagePath) {
        // Only the text after the first "?" becomes the query; without pagePath, or without a "?",
        // the URL has no query.
        const qsizetype mark = pagePath->indexOf(u'?');
        // "p?" keeps an empty query; "p" has none.
        if (mark >= 0)
            url.setQuery(pagePath->mid(mark + 1).isEmpty() ? QStringLiteral("")
                                                           : pagePath->mid(mark + 1));
    }
    return url;
}

// Lifts every entry of src, hidden and system ones included, into dst. An entry that fails to
// rename stays where it was.
void moveChildren(const QString& src, const QString& dst) {
    QString from = src;
    const QStringList names =
        QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // dst/<first component of src below dst> is src or holds it: replacing
    // it would delete the folder being emptied. Such a folder is set aside
    // first when one of its children carries that name.
    if (const auto clash = firstComponentBelow(src, dst); clash && names.contains(*clash)) {
        const QString aside = uniqueSibling(dst, QStringLiteral(".kivo-lift-"));
        if (QDir().rename(src, aside)) from = aside;
    }
    for (const QString& name : names) {
        const QString target = join(dst, name);
        // An existing entry of that name is removed first because QDir::rename does not replace
        // one.
        if (exists(target)) removeItem(target);
        QDir().rename(join(from, name), target);
    }
    // A folder set aside is gone once empty; what failed to move stays in it.
    if (from != src) QDir().rmdir(from);
}

void normalizePackageRoot(const QString& root) {
    const QString cleanRoot = QDir::cleanPath(root);
    // An app.json at the root is found directly and leaves everything as is. One found deeper,
    // within five levels, has its folder's contents lifted to the root. Without any app.json, an
    // index.html within six levels decides the folder, and a minimal app.json is written.
    if (const auto description = findFile(QString::fromLatin1(kAppJson), root, 5)) {
        const QString folder = QFileInfo(*description).absolutePath();
        if (QDir::cleanPath(folder) != cleanRoot) moveChildren(folder, root);
        return;
    }
    const auto index = findFile(QString::fromLatin1(kIndexHtml), root, 6);
    if (!index) return;
    const QString folder = QFileInfo(*index).absolutePath();
    if (QDir::cleanPath(folder) != cleanRoot) moveChildren(folder, root);

    // join(root, "index.html") always lies below root, so page, and entry with it, is
    // "index.html".
    const QString page =
        relativePath(join(root, QString::fromLatin1(kIndexHtml)), root).value_or(QString());
    const QString entry = page.isEmpty() ? QString::fromLatin1(kIndexHtml) : page;
    // "entry" and "pages" name the same file; startPage reads "entry" first.
    const QJsonObject description{{QStringLiteral("name"), QStringLiteral("小程序")},
                                  {QStringLiteral("pages"), QJsonArray{entry}},
                                  {QStringLiteral("entry"), entry}};
    QFile file(join(root, QString::fromLatin1(kAppJson)));
    // If the open fails, no app.json is written. A written file is readable and writable by its
    // owner only.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QJsonDocument(description).toJson());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace kivo::MiniPackageManager
