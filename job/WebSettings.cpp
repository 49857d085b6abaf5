/*
 * Converts the web check's settings between the settings file and WebSettings, and explains values
 * that cannot be used. Reading refuses nothing: FromIni keeps a bad proxy address, bypass list or
 * check_web value, and Problem reports it afterwards. A caller therefore has to ask Problem before
 * relying on what was read. Entries and ProxyText lead back to the file's form.
 */
#include "job/WebSettings.h"

#include "files/IniFile.h"

#include <QRegularExpression>

namespace tarvelo {

namespace {

const QString kSection = QStringLiteral("web");
const QString kProxyKey = QStringLiteral("proxy");
const QString kBypassKey = QStringLiteral("proxy_bypass");
const QString kCheckWebKey = QStringLiteral("check_web");
const QString kSystem = QStringLiteral("system");

} // namespace

// Anything neither blank nor "system" counts as an address, even a misspelt "sytem";
// ProxyAddressProblem then refuses it for want of the http form.
ProxyChoice::Mode WebSettings::ModeOfText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return ProxyChoice::Mode::None;
    if (text.trimmed().compare(kSystem, Qt::CaseInsensitive) == 0)
        return ProxyChoice::Mode::System;
    return ProxyChoice::Mode::Address;
}

WebSettings WebSettings::FromIni(const IniFile& ini)
{
    WebSettings settings;
    const QString proxy = ini.ReadString(kSection, kProxyKey, QString()).trimmed();
    settings.proxy.mode = ModeOfText(proxy);
    if (settings.proxy.mode == ProxyChoice::Mode::Address)
        settings.proxy.address = proxy;
    settings.proxy.bypass = ini.ReadString(kSection, kBypassKey, QString());
    // A missing or empty key leaves the check on. So does a value such as "no", which is also kept
    // so that Problem can quote it.
    const QString checkWeb = ini.ReadString(kSection, kCheckWebKey, QStringLiteral("1"));
    if (checkWeb == u"0")
        settings.checkWeb = false;
    else if (checkWeb != u"1" && !checkWeb.isEmpty())
        settings.unreadableCheckWeb = checkWeb;
    return settings;
}

// Gives "system" in lower case, however the file spelt it.
QString WebSettings::ProxyText() const
{
    switch (proxy.mode) {
    case ProxyChoice::Mode::None:
        return QString();
    case ProxyChoice::Mode::System:
        return kSystem;
    case ProxyChoice::Mode::Address:
        break;
    }
    return proxy.address;
}

QList<IniEntry> WebSettings::Entries() const
{
    return {
        IniEntry{kSection, kProxyKey, ProxyText()},
        IniEntry{kSection, kBypassKey, proxy.bypass},
        IniEntry{kSection, kCheckWebKey, checkWeb ? QStringLiteral("1") : QStringLiteral("0")},
    };
}

void WebSettings::WriteTo(IniFile& ini) const
{
    ini.WriteStrings(Entries());
}

std::optional<QString> ProxyAddressProblem(const QString& address)
{
    const QString text = address.trimmed();
    // Before anything else: a password must never be kept, whatever else is wrong.
    if (text.contains(u'@'))
        return QStringLiteral("プロキシのアドレス '%1' にユーザー名やパスワードは書けません"
                              "（パスワードは保存しません。サインインを求めるプロキシには、Windows に"
                              "ログオンしているユーザーとして接続します）")
            .arg(text);
    // The host is either a bracketed IPv6 form or a plain name or IPv4 address; the port is
    // required, and one closing slash may follow.
    static const QRegularExpression form(
        QStringLiteral(R"(^http://(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9._-]+):(\d{1,5})/?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    // A text that does not match gets port 0 and so fails the same range test as a written 0. Five
    // digits at most keep toInt from overflowing, but still let through 99999, which the upper
    // limit refuses.
    const int port = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (port < 1 || port > 65535)
        return QStringLiteral(
                   "プロキシのアドレス '%1' は使えません（http://ホスト名:ポート番号 の形で書きます。"
                   "例：http://proxy.city.example:8080）")
            .arg(text);
    return std::nullopt;
}

std::optional<QString> ProxyBypassProblem(const QString& bypass)
{
    // Takes "*", "<local>", a name that may begin with "*" or "." (as in "*.city.example"), or an
    // IP address with or without brackets. Only the characters are checked, not whether the host
    // exists.
    static const QRegularExpression entry(
        QStringLiteral(R"(^(\*|<local>|\*?\.?[A-Za-z0-9._-]+|\[?[0-9A-Fa-f:.]+\]?)$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separators(QStringLiteral(R"([,;\s]+)"));
    // Runs of separators count as one and empty parts are skipped, so "a;; b" gives two names and
    // a blank list gives none, which is no problem.
    for (const QString& name : bypass.split(separators, Qt::SkipEmptyParts))
        if (!entry.match(name).hasMatch())
            return QStringLiteral(
                       "プロキシを使わないホスト '%1' は使えません（ホスト名か IP アドレスを , か ; で"
                       "区切って並べます。例：intra.city.example; 127.0.0.1）")
                .arg(name);
    return std::nullopt;
}

// Returns the first problem found, in the order check_web, address, bypass list. The address is
// checked only in Address mode, the bypass list in every mode.
std::optional<QString> WebSettings::Problem() const
{
    if (!unreadableCheckWeb.isEmpty())
        return QStringLiteral(
                   "外部リンクの設定 check_web の値 '%1' は使えません（確認する：1、確認しない：0）")
            .arg(unreadableCheckWeb);
    if (proxy.mode == ProxyChoice::Mode::Address)
        if (std::optional<QString> problem = ProxyAddressProblem(proxy.address))
            return problem;
    return ProxyBypassProblem(proxy.bypass);
}

} // namespace tarvelo
