#pragma once
// The opening adverts shown once after start-up: one picture with its title
// at a time, paged with the arrow keys or the two buttons; a click on an
// advert that carries a search text leads there.

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

namespace varo::shell {
class TMesgulAnimasyonu;
}

namespace varo::web {

// One advert as the server gives it; the picture is JPEG written as hex text.
struct AcilisReklami {
    int SiraNo = 0;
    QString Resim;
    QString Baslik;
    QString Arama;
};

// One opened connection copy with its method client; destroying it closes
// the copy. The calls throw on server errors.
class ReklamBaglantisi {
public:
    virtual ~ReklamBaglantisi() = default;
    virtual int AcilisReklamAdet() = 0;
    virtual AcilisReklami AcilisREklamVer(int sira) = 0;
};

struct ReklamSunucusu {
    // Worker thread: opens the dialog's connection copy, reporting a failure
    // to the user; null when it could not be opened.
    std::function<std::unique_ptr<ReklamBaglantisi>()> baglan;
};

// The read-only picture: a click on it is reported, the zoom is a factor.
class ReklamResmi : public QWidget {
    Q_OBJECT
public:
    explicit ReklamResmi(QWidget *parent = nullptr);
    void setResim(const QImage &resim);
    const QImage &resim() const { return m_resim; }
    void setYakinlik(int yuzde);
    int yakinlik() const { return m_yuzde; }

signals:
    void tiklandi();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QImage m_resim;
    int m_yuzde = 100;
};

class Tacilisreklam : public QDialog {
    Q_OBJECT
public:
    static Tacilisreklam *Ac(QWidget *AOwner, ReklamSunucusu sunucu);

    int adet = 0;
    int sirasi = 1;
    QString arama;

    QLabel *Label1 = nullptr;             // title
    ReklamResmi *cxImage1 = nullptr;
    QSlider *yakinlastir = nullptr;       // the picture's zoom track bar
    QPushButton *Button1 = nullptr;       // previous
    QPushButton *Button2 = nullptr;       // next
    shell::TMesgulAnimasyonu *gifstokara = nullptr;
    QLabel *Label2 = nullptr;             // "2 / 5"
    QPushButton *Button1xxx = nullptr;    // "Kapat"

    void REsimGoster(int i);
    bool yukleniyor() const { return m_yukleniyor; }

public slots:
    void Button1Click();
    void Button2Click();
    void cxImage1Click();

signals:
    // A load's result was applied (or found unusable) and the buttons are back.
    void yuklemeBitti();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Tacilisreklam(QWidget *AOwner, ReklamSunucusu sunucu);
    bool tusIsle(QKeyEvent *e);
    void konumYaz();

    std::shared_ptr<const ReklamSunucusu> m_sunucu;
    bool m_yukleniyor = false;
};

} // namespace varo::web
