/*
 * Reads and writes the remembered login in a small INI file under the user's configuration folder.
 * Reading parses by hand and keeps only keys of the section kullanici. A missing file or key falls
 * back to the defaults. Writing replaces the whole file with that one section, readable only by
 * its owner.
 */
#include "shell/ayarlar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace varo::shell {

namespace {
const QString kBolum = QStringLiteral("kullanici");
const QString kHatirla = QStringLiteral("hatırla");
// Written by some INI writers with the Turkish letter escaped.
const QString kHatirlaKacisli = QStringLiteral("hat%u0131rla");
} // namespace

QString AyarKlasoru()
{
    const QString taban = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString klasor = taban + QStringLiteral("/varodilva");
    QDir().mkpath(klasor); // a failure shows up when the file is written
    return klasor;
}

QString AyarDosyasi() { return AyarKlasoru() + QStringLiteral("/ayar.ini"); }

KullaniciAyari AyarOku(const QString &dosya)
{
    KullaniciAyari a;
    QFile f(dosya);
    if (!f.open(QIODevice::ReadOnly))
        return a;
    QString metin = QString::fromUtf8(f.readAll());
    // A leading byte order mark would otherwise keep the first line from matching a section
    // header.
    if (metin.startsWith(QChar(0xfeff)))
        metin.remove(0, 1);
    QHash<QString, QString> degerler;
    bool icinde = false;
    for (QString satir : metin.split(QLatin1Char('\n'))) {
        satir = satir.trimmed();
        if (satir.isEmpty() || satir.startsWith(QLatin1Char(';')))
            continue;
        if (satir.startsWith(QLatin1Char('[')) && satir.endsWith(QLatin1Char(']'))) {
            // Section names match in any case, and each header resets icinde, so keys under any
            // other section are skipped until [kullanici] comes again.
            icinde = satir.mid(1, satir.size() - 2).trimmed().compare(kBolum, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype esit = satir.indexOf(QLatin1Char('='));
        // esit <= 0 skips lines without '=' and lines with an empty key such as "=x".
        if (!icinde || esit <= 0)
            continue;
        // Keys are lower-cased, so ISIM reads as isim; for a repeated key the last value wins.
        QString anahtar = satir.left(esit).trimmed().toLower();
        if (anahtar == kHatirlaKacisli)
            anahtar = kHatirla;
        degerler.insert(anahtar, satir.mid(esit + 1).trimmed());
    }
    a.isim = degerler.value(QStringLiteral("isim"));
    a.sifre = degerler.value(QStringLiteral("sifre"));
    if (degerler.contains(kHatirla)) {
        const QString v = degerler.value(kHatirla);
        bool ok = false;
        // A number decides by non-zero, so "0" gives false and "2" gives true; any other text,
        // even an empty one, gives true unless it is "false" in some case.
        const int n = v.toInt(&ok);
        if (ok)
            a.hatirla = n != 0;
        else
            a.hatirla = v.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    return a;
}

bool AyarKaydet(const KullaniciAyari &ayar, const QString &dosya, QString *hata)
{
    const auto basarisiz = [hata](const QString &neden) {
        if (hata)
            *hata = neden;
        return false;
    };
    const QFileDevice::Permissions sahip = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile f(dosya);
    // A folder in the file's place keeps its own rights: narrowing them to
    // the file's would lock its owner out of it.
    if (QFileInfo(dosya).isDir())
        return basarisiz(QStringLiteral("Bu adda bir klasör var"));
    // Tighten an existing file before the password goes in.
    if (f.exists() && !f.setPermissions(sahip))
        return basarisiz(f.errorString());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, sahip))
        return basarisiz(f.errorString());
    // Lines end in CRLF; the reader splits on LF and trims, so the CR goes when it is read back.
    const QString metin = QStringLiteral("[kullanici]\r\nisim=") + ayar.isim + QStringLiteral("\r\nsifre=") + ayar.sifre
                          + QStringLiteral("\r\n") + kHatirla + QLatin1Char('=')
                          + (ayar.hatirla ? QLatin1Char('1') : QLatin1Char('0')) + QStringLiteral("\r\n");
    const QByteArray veri = metin.toUtf8();
    // A short write or a failed flush counts as failure, with the file's error text.
    if (f.write(veri) != veri.size() || !f.flush())
        return basarisiz(f.errorString());
    return true;
}

} // namespace varo::shell
