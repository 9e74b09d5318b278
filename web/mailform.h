#pragma once
// "Mail Gönder": the user writes a subject and a message; the order server
// mails them on the dealer's behalf with the dealer's account data, which it
// looks up by this computer's identity.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace varo::web {

// The dealer's data the server keeps for this computer.
struct MailCarisi {
    QString CARIADI, ADRES1, ADRES2, ILCE, SEHIR, TEL1, FAX1, VERGIDAIRESI, VERGINO, YETKILI, KULLANICIADI, SIFRE,
        MAIL;
};

// The texts of MailGonserCariNormal, in the order the method takes them.
struct MailArgumanlari {
    QString idsi, baslik, firmaadi, adres1, adres2, ilce, sehir, telefon, fax, vd, vn, yetkili, kullaniciadi, sifre,
        mail, kargoambar, konu;
};
MailArgumanlari mailArgumanlari(const QString &idsi, const QString &baslik, const MailCarisi &c,
                                const QString &konu);

// One opened connection copy with its method client; destroying it closes the
// copy. The calls throw on server errors.
class MailBaglantisi {
public:
    virtual ~MailBaglantisi() = default;
    virtual MailCarisi MobilCariBilgisiGetir(int sirano, const QString &idsi) = 0;
    virtual int MailGonserCariNormal(const MailArgumanlari &a) = 0;
};

// What the form needs of the program. Worker thread, both.
struct MailSunucusu {
    // Opens the form's connection copy, reporting a failure to the user; null
    // when it could not be opened.
    std::function<std::unique_ptr<MailBaglantisi>()> baglan;
    // This computer's identity, computed again for each mail.
    std::function<QString()> bilgisayarId;
};

class Tmailform : public QDialog {
    Q_OBJECT
public:
    static Tmailform *Ac(QWidget *AOwner, MailSunucusu sunucu);

    QLineEdit *baslik = nullptr;     // "Konu:"
    QPlainTextEdit *konu = nullptr;  // "Mail:"
    QPushButton *Button2 = nullptr;  // "Gönder"
    QPushButton *Button1 = nullptr;  // "Kapat"

    bool gonderiyor() const;

public slots:
    void Button2Click();
    void Button1Click();

signals:
    // After the completion message of a send.
    void gonderimBitti(bool hata);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *e) override;

private:
    Tmailform(QWidget *AOwner, MailSunucusu sunucu);
    bool gecerli();

    // Shared with the background body, which may outlive the form.
    std::shared_ptr<const MailSunucusu> m_sunucu;
};

} // namespace varo::web
