/*
 * Keeps each demo account's settings and answers the /myzorq/user paths that read and change them.
 * addAccount seeds a State and a session token per uid. install registers every route through one
 * wrapper that finds the sender with accountOf and answers 1001 when the uid has no State, so each
 * handler can index m_states directly. Passwords are held as salted MD5 hex digests; digestOfForm
 * accepts either the digest itself or a Base64 AES-128-CBC form that decrypts to one. currentUser
 * builds the /user/curr answer from the same State, so an edit shows in the next fetch.
 */
#include "fakezorq/demo_settings.h"

#include "fakezorq/fake_zorq.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <openssl/evp.h>

#include <memory>

namespace fakezorq {

namespace {

// The password salt and key the client is built with, shared with the server.
constexpr const char* kClientSalt = "${7C3A91E05B2D48F6A1E9D0C4B8F27A63}";
// Used as both the AES-128 key and the IV in digestOfForm, so it must stay exactly 16 bytes.
constexpr const char* kClientKey = "KqVmTzRwLpXnHsJd";

// For example "/user/curr" becomes "/myzorq/user/curr".
QString settingsApi(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

// The same code 1001 envelope that the upload route gives an unknown sender.
Reply notSignedIn() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

// An MD5 hex digest is 32 characters, and toHex writes lowercase, so uppercase letters are
// refused.
bool isHexDigest(const QString& text) {
    if (text.size() != 32) return false;
    for (const QChar c : text)
        if (!c.isDigit() && !(c >= u'a' && c <= u'f')) return false;
    return true;
}

// "1"/"2" from a form; nothing for anything else.
std::optional<int> yesNo(const QString& text) {
    // Anything else, such as "0", "3" or an empty parameter, yields no value.
    if (text == u"1") return 1;
    if (text == u"2") return 2;
    return std::nullopt;
}

} // namespace

// The salt is prepended before UTF-8 encoding; the lowercase hex result always passes isHexDigest.
QString DemoSettings::digestOf(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash((QLatin1StringView(kClientSalt) + password).toUtf8(),
                                 QCryptographicHash::Md5)
            .toHex());
}

// The plain form is tried first, so a 32-character hex string is never treated as Base64.
QString DemoSettings::digestOfForm(const QString& form) {
    if (isHexDigest(form)) return form;
    const QByteArray cipher = QByteArray::fromBase64(form.toLatin1());
    // CBC works in whole 16-byte blocks; a 32-byte digest with its padding block arrives as 48
    // bytes.
    if (cipher.isEmpty() || cipher.size() % 16 != 0) return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    const auto* key = reinterpret_cast<const unsigned char*>(kClientKey);
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key, key) != 1)
        return {};
    // Room for the update output plus one more block from the final step.
    QByteArray plain(cipher.size() + 16, '\0');
    int written = 0;
    int tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // The final step fails when the padding does not check out, which gives an empty result.
    if (EVP_DecryptUpdate(context.get(), out, &written,
                          reinterpret_cast<const unsigned char*>(cipher.constData()),
                          int(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + written, &tail) != 1)
        return {};
    // For 48 cipher bytes carrying a digest, written plus tail comes to 32.
    plain.truncate(written + tail);
    // A decryption that yields anything but a digest is refused as well.
    const QString digest = QString::fromLatin1(plain);
    return isHexDigest(digest) ? digest : QString();
}

// A repeated uid replaces the earlier State and token. Each account starts with one other device,
// its phone session.
void DemoSettings::addAccount(const AccountSeed& seed) {
    State state;
    state.loginname = seed.loginname;
    state.nick = seed.nick;
    state.sign = QStringLiteral("你好，Kivo");
    state.passwordDigest = digestOf(seed.password);
    state.devices = {{seed.loginname + QStringLiteral("-phone"), QStringLiteral("Kivo 手机版"),
                      QStringLiteral("10.0.0.8"), QStringLiteral("2024-05-01 08:30")}};
    m_states.insert(seed.uid, state);
    m_tokens.insert(seed.uid, seed.token);
}

const DemoSettings::State* DemoSettings::find(qint64 uid) const {
    const auto it = m_states.constFind(uid);
    // The pointer stays valid only until m_states is next changed.
    return it == m_states.cend() ? nullptr : &*it;
}

// False for an unknown uid or a form that yields no digest, so an empty stored digest can never
// match.
bool DemoSettings::passwordMatches(qint64 uid, const QString& form) const {
    const State* state = find(uid);
    const QString digest = digestOfForm(form);
    return state && !digest.isEmpty() && digest == state->passwordDigest;
}

// Reached only through route, which has already checked that the uid has a State.
QJsonObject DemoSettings::currentUser(qint64 uid) const {
    const State& s = m_states[uid];
    QJsonObject ext;
    for (auto it = s.ext.cbegin(); it != s.ext.cend(); ++it)
        ext.insert(it.key(), it.value());
    // pat_suffix appears only once it has been set; the avatar key below is absent until the first
    // upload.
    if (!s.patSuffix.isEmpty()) ext.insert(QStringLiteral("pat_suffix"), s.patSuffix);
    QJsonObject user{{"id", uid},
                     {"nick", s.nick},
                     {"loginname", s.loginname},
                     {"sign", s.sign},
                     {"remindflag", s.remindflag},
                     {"searchflag", s.searchflag},
                     {"fdvalidtype", s.fdvalidtype},
                     {"entertosendflag", s.entertosendflag},
                     {"autodownloadotherflag", s.autodownloadotherflag},
                     {"keeporiginmediaflag", s.keeporiginmediaflag},
                     {"extData", ext}};
    if (!s.avatar.isEmpty()) user.insert(QStringLiteral("avatar"), s.avatar);
    return user;
}

void DemoSettings::install(FakeZorq& http, AccountOf accountOf) {
    // A route for a signed-in account: `change` edits its state and gives the
    // reply.
    auto route = [this, server = &http,
                  accountOf](const char* path,
                             std::function<Reply(qint64, const RecordedRequest&)> change) {
        server->setHandler(settingsApi(path), [this, accountOf, change](const RecordedRequest& request) {
            const auto uid = accountOf(request);
            if (!uid || !m_states.contains(*uid)) return notSignedIn();
            return change(*uid, request);
        });
    };
    route("/user/curr",
          [this](qint64 uid, const RecordedRequest&) { return Reply::success(currentUser(uid)); });
    // A nick made only of whitespace is refused and the old one kept.
    route("/user/updateNick", [this](qint64 uid, const RecordedRequest& request) {
        const QString nick = request.param(QStringLiteral("nick")).trimmed();
        if (nick.isEmpty()) return Reply::failure(QStringLiteral("昵称不能为空"));
        m_states[uid].nick = nick;
        return Reply::success();
    });
    route("/user/updatSign", [this](qint64 uid, const RecordedRequest& request) {
        m_states[uid].sign = request.param(QStringLiteral("sign"));
        return Reply::success();
    });
    route("/user/updatePatSuffix.zorq_x", [this](qint64 uid, const RecordedRequest& request) {
        m_states[uid].patSuffix = request.param(QStringLiteral("suffix"));
        return Reply::success();
    });
    FakeZorq* server = &http;
    // The first part named uploadFile that carries a file name and data is used; other parts are
    // skipped.
    route("/user/updateAvatar.zorq_x", [this, server](qint64 uid, const RecordedRequest& request) {
        for (const MultipartPart& part : request.multipartParts()) {
            if (part.name != u"uploadFile" || !part.fileName || part.data.isEmpty()) continue;
            State& state = m_states[uid];
            // The counter gives each upload its own address, for example uid 7's second upload
            // becomes /demo/avatars/7-2.jpg, and earlier addresses keep their replies.
            state.avatar =
                QStringLiteral("/demo/avatars/%1-%2.jpg").arg(uid).arg(++state.avatarUploads);
            // The picture is served from its new address.
            server->setReply(state.avatar,
                             Reply::raw(200, part.data,
                                        part.contentType.isEmpty() ? QByteArray("image/jpeg")
                                                                   : part.contentType));
            return Reply::success(QJsonObject{{"avatar", state.avatar}});
        }
        return Reply::failure(QStringLiteral("请选择图片"));
    });
    // Both the old and the new password may arrive in either form; only the digest is stored, so
    // the next login must match it.
    route("/user/updatePwd", [this](qint64 uid, const RecordedRequest& request) {
        if (!passwordMatches(uid, request.param(QStringLiteral("initPwd"))))
            return Reply::failure(QStringLiteral("原密码错误"));
        const QString digest = digestOfForm(request.param(QStringLiteral("newPwd")));
        if (digest.isEmpty()) return Reply::failure(QStringLiteral("新密码格式错误"));
        m_states[uid].passwordDigest = digest;
        return Reply::success();
    });
    route("/user/listLoginDevices", [this](qint64 uid, const RecordedRequest&) {
        // The first row is always the client's own session, built from its token and marked
        // current; the stored devices follow.
        QJsonArray rows{QJsonObject{{"sessionid", m_tokens.value(uid)},
                                    {"deviceinfo", QStringLiteral("Kivo Linux 桌面版")},
                                    {"ip", QStringLiteral("127.0.0.1")},
                                    {"time", QStringLiteral("刚刚")},
                                    {"current", true}}};
        for (const Device& device : std::as_const(m_states[uid].devices))
            rows.append(QJsonObject{{"sessionid", device.sessionId},
                                    {"deviceinfo", device.deviceInfo},
                                    {"ip", device.ip},
                                    {"time", device.time},
                                    {"current", false}});
        return Reply::success(rows);
    });
    route("/user/removeLoginDevice", [this](qint64 uid, const RecordedRequest& request) {
        const QString id = request.param(QStringLiteral("sessionid"));
        QList<Device>& devices = m_states[uid].devices;
        // Only the first matching device is removed; the current session is not in the list, so it
        // can never be removed here.
        for (qsizetype i = 0; i < devices.size(); ++i) {
            if (devices.at(i).sessionId != id) continue;
            devices.removeAt(i);
            return Reply::success();
        }
        return Reply::failure(QStringLiteral("设备不存在"));
    });
    route("/user/updateChatSettings", [this](qint64 uid, const RecordedRequest& request) {
        State& s = m_states[uid];
        const QList<QPair<const char*, int State::*>> fields{
            {"entertosendflag", &State::entertosendflag},
            {"autodownloadotherflag", &State::autodownloadotherflag},
            {"keeporiginmediaflag", &State::keeporiginmediaflag}};
        // Each switch is optional: a missing or invalid value leaves it unchanged, whereas the
        // single-flag routes below refuse the request.
        for (const auto& [name, member] : fields)
            if (const auto value = yesNo(request.param(QString::fromLatin1(name))))
                s.*member = *value;
        return Reply::success();
    });
    // One route per entry: its path, the form parameter it reads and the State field it writes.
    const QList<QPair<const char*, QPair<const char*, int State::*>>> flags{
        {"/user/updatRemind", {"remindflag", &State::remindflag}},
        {"/user/updatValid", {"fdvalidtype", &State::fdvalidtype}},
        {"/user/updatSearchFlag", {"searchflag", &State::searchflag}}};
    for (const auto& [path, field] : flags) {
        const QString name = QString::fromLatin1(field.first);
        int State::*member = field.second;
        // name and member are copied into the handler because the loop's bindings end with each
        // pass.
        route(path, [this, name, member](qint64 uid, const RecordedRequest& request) {
            const auto value = yesNo(request.param(name));
            if (!value) return Reply::failure(QStringLiteral("参数错误"));
            m_states[uid].*member = *value;
            return Reply::success();
        });
    }
    route("/user/updateUserExt", [this](qint64 uid, const RecordedRequest& request) {
        const QString name = request.param(QStringLiteral("extName"));
        if (name.isEmpty()) return Reply::failure(QStringLiteral("参数错误"));
        // Values are stored as strings and come back under extData in /user/curr; a repeated name
        // overwrites.
        m_states[uid].ext.insert(name, request.param(QStringLiteral("extValue")));
        return Reply::success();
    });
}

} // namespace fakezorq
