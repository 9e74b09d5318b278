#pragma once
// Frame widgets: tab pages with a number badge, the page control with its
// button-style tabs, group boxes, the busy animation and the animated banner.

#include <QBuffer>
#include <QColor>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

class QMovie;
class QPainter;

namespace varo::shell {

// A tab page that carries a badge value and tells when it is shown or hidden.
class TsTabSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BagTag READ BagTag WRITE setBagTag NOTIFY bagTagChanged)
public:
    explicit TsTabSheet(QWidget *parent = nullptr);
    int BagTag() const { return m_bagTag; }
    void setBagTag(int deger);

signals:
    void bagTagChanged(int deger);
    void OnShow();
    void OnHide();
    // Sent by its page control when a switch of pages is about to show the
    // page, before the page is laid out and shown (OnShow follows): loads
    // started here run meanwhile.
    void gosterilecek();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    int m_bagTag = 0;
};

// Rounding of a balance for its badge: to the nearest integer, ties to even.
int rozetDegeri(double deger);

// Button-style tabs: icon on the left, (possibly two-line) caption next to
// it, and the badge of the page in the top-right corner.
class TsTabBar : public QTabBar {
    Q_OBJECT
    Q_PROPERTY(QColor sekmeRengi MEMBER m_sekme)
    Q_PROPERTY(QColor secimRengi MEMBER m_secim)
    Q_PROPERTY(QColor yaziRengi MEMBER m_yazi)
    Q_PROPERTY(QColor secimYaziRengi MEMBER m_secimYazi)
    Q_PROPERTY(QColor kenarRengi MEMBER m_kenar)
public:
    explicit TsTabBar(QWidget *parent = nullptr);
    static constexpr int kGenislik = 110;
    static constexpr int kYukseklik = 55;
    static constexpr int kRozet = 25;
    // The badge circle of a tab, in tab bar coordinates.
    QRect rozetAlani(int index) const;
    // Where the caption is drawn: below the badge when there is one.
    QRect yaziAlani(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *) override;

private:
    int rozet(int index) const;
    QString yaziMetni(int index) const;
    QImage sekmeResmi(int index) const;
    void sekmeCiz(QPainter &p, int index) const;
    mutable QHash<size_t, QImage> m_resimler;
    QColor m_sekme{0xe4, 0xee, 0xfa};
    QColor m_secim{0x2b, 0x6c, 0xb5};
    QColor m_yazi{0x1b, 0x3a, 0x63};
    QColor m_secimYazi{Qt::white};
    QColor m_kenar{0x8d, 0xae, 0xd8};
};

class TsPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TsPageControl(QWidget *parent = nullptr);
    // Adds a page; the caption may hold "\r\n" for a second line.
    TsTabSheet *sayfaEkle(const QString &ad, const QString &baslik, const QIcon &simge);
    TsTabSheet *sayfa(int index) const;
    TsTabSheet *sayfa(const QString &ad) const;
    void setActivePage(TsTabSheet *sayfa);
    TsTabSheet *activePage() const;
    TsTabBar *sekmeCubugu() const { return m_bar; }
    // Whether the pane is painted solid: the stack of pages then paints it
    // itself, and the window under it is not painted.
    bool zeminDolu() const { return m_zeminDolu; }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void zeminiDenetle();
    void gecisBitti();
    void bolmeyiCiz(QPainter &p, const QRect &alan) const;
    TsTabBar *m_bar;
    QWidget *m_yigin = nullptr;  // the stack the pages lie in
    bool m_zeminDolu = false;
    bool m_gecis = false;  // between a page switch's start and end
};

// A clear picture of `w`'s size, for the device `w` is painted on: the
// fonts drawn into it take that device's size.
QImage seffafResim(const QWidget *w);
// The same of another size (device pixels).
QImage seffafResim(const QWidget *w, QSize boyut);

// A widget painted from a picture of each look it takes: for the small
// widgets of a page shown again and again (captions, amounts, buttons),
// whose styled text and frames cost far more to draw than to copy. The
// picture is drawn by the widget's own painting, so it is what the widget
// would have painted.
template <typename W>
class Resimli : public W {
public:
    using W::W;

protected:
    // What is shown beside the size: a look. Empty: painted as usual.
    virtual QString gorunus() const = 0;
    // Draws the look into `resim` as the widget's own painting would. (Not
    // through the widget's painting: called from inside its paint event,
    // that would ask for a repaint.)
    virtual void resmeCiz(QImage &resim) = 0;

    void paintEvent(QPaintEvent *e) override
    {
        if (this->devicePixelRatioF() != 1) {
            W::paintEvent(e);
            return;
        }
        const QString g = gorunus();
        if (g.isEmpty()) {
            W::paintEvent(e);
            return;
        }
        if (m_resim.isNull() || m_resim.size() != this->size() || g != m_gorunus) {
            QImage resim = seffafResim(this);
            resmeCiz(resim);
            m_resim = std::move(resim);
            m_gorunus = g;
        }
        QPainter p(this);
        p.drawImage(0, 0, m_resim);
    }

    void changeEvent(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::EnabledChange:
        case QEvent::ActivationChange:
            m_resim = QImage();
            break;
        default:
            break;
        }
        W::changeEvent(e);
    }

private:
    QString m_gorunus;
    QImage m_resim;
};

// A label of plain text painted from pictures.
class TsLabel : public Resimli<QLabel> {
public:
    using Resimli<QLabel>::Resimli;

protected:
    QString gorunus() const override;
    void resmeCiz(QImage &resim) override;
};

// A push button painted from pictures of each state.
class TsButton : public Resimli<QPushButton> {
public:
    using Resimli<QPushButton>::Resimli;

protected:
    QString gorunus() const override;
    void resmeCiz(QImage &resim) override;
};

// A group box as the skin draws it. Its rounded frame and title cost the
// skin's border drawing on every paint, though they change only with the
// box's size, title and state: they are drawn once per look and copied,
// only the strips they lie on when the inside holds nothing of them.
class TsGroupBox : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    struct Gorunus {
        QSize boyut;
        int durum = 0;
        QString baslik;
        int dpi = 0;
        bool operator==(const Gorunus &) const = default;
    };
    Gorunus m_gorunus;
    QImage m_resim;
    QRect m_bos;  // the inside left empty by the picture; null when none
};

// Busy indicator: a turning ring of dots, hidden until a load starts.
class TMesgulAnimasyonu : public QWidget {
    Q_OBJECT
public:
    explicit TMesgulAnimasyonu(QWidget *parent = nullptr);
    bool isAnimated() const { return m_timer != 0; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void timerEvent(QTimerEvent *) override;

private:
    int m_timer = 0;
    int m_adim = 0;
};

// Animated GIF picture, centred; the picture can be replaced by bytes.
class TRxGIFAnimator : public QLabel {
    Q_OBJECT
public:
    explicit TRxGIFAnimator(QWidget *parent = nullptr);
    // Loads a picture from memory (GIF or any format Qt reads). False, and
    // the previous picture stays, when the bytes are no picture.
    bool resimYukle(const QByteArray &veri);
    bool resimYukle(const QString &dosya);
    QByteArray resimVerisi() const { return m_veri; }
    QMovie *film() const { return m_film; }

private:
    QByteArray m_veri;
    QBuffer *m_tampon = nullptr;
    QMovie *m_film = nullptr;
};

} // namespace varo::shell
