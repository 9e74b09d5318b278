#include "shell/cerceve.h"

#include <QFile>
#include <QFontMetrics>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QStyleOptionButton>
#include <QStackedWidget>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QtMath>
#include <cmath>

namespace varo::shell {

// --- TsTabSheet ---------------------------------------------------------------

TsTabSheet::TsTabSheet(QWidget *parent) : QWidget(parent) {}

void TsTabSheet::setBagTag(int deger)
{
    if (deger == m_bagTag)
        return;
    m_bagTag = deger;
    emit bagTagChanged(deger);
}

void TsTabSheet::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        emit OnShow();
}

void TsTabSheet::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (!e->spontaneous())
        emit OnHide();
}

int rozetDegeri(double deger)
{
    if (!std::isfinite(deger))
        return 0;
    const double taban = std::floor(deger);
    const double kesir = deger - taban;
    double sonuc = taban;
    if (kesir > 0.5 || (kesir == 0.5 && std::fmod(taban, 2.0) != 0.0))
        sonuc = taban + 1.0;
    if (sonuc > 2147483647.0)
        return 2147483647;
    if (sonuc < -2147483648.0)
        return -2147483647 - 1;
    return int(sonuc);
}

// --- TsTabBar ---------------------------------------------------------------------

TsTabBar::TsTabBar(QWidget *parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("sekmeCubugu"));
    setExpanding(false);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setIconSize(QSize(26, 26));
    setUsesScrollButtons(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    f.setBold(true);
    setFont(f);
}

QSize TsTabBar::tabSizeHint(int) const { return {kGenislik, kYukseklik}; }
QSize TsTabBar::minimumTabSizeHint(int) const { return {kGenislik, kYukseklik}; }

int TsTabBar::rozet(int index) const
{
    auto *tw = qobject_cast<QTabWidget *>(parentWidget());
    if (!tw)
        return 0;
    auto *s = qobject_cast<TsTabSheet *>(tw->widget(index));
    return s ? s->BagTag() : 0;
}

static QFont rozetYazisi()
{
    QFont rf(QStringLiteral("Arial"));
    rf.setPointSize(9);
    return rf;
}

QRect TsTabBar::rozetAlani(int index) const
{
    const QRect r = tabRect(index);
    // Balances run to four or five digits: the circle stretches into a pill rather than letting
    // the number spill over its edge.
    const int n = rozet(index);
    const int yazi = n > 0 ? QFontMetrics(rozetYazisi()).horizontalAdvance(QString::number(n)) + 10 : 0;
    const int en = qMin(qMax(kRozet, yazi), r.width());
    return QRect(r.right() - en + 1, r.top(), en, kRozet);
}

QString TsTabBar::yaziMetni(int index) const
{
    QString yazi = tabText(index);
    yazi.remove(QLatin1Char('\r'));
    return yazi;
}

QRect TsTabBar::yaziAlani(int index) const
{
    const QRect r = tabRect(index).adjusted(2, 2, -2, -2);
    const int x = tabIcon(index).isNull() ? r.left() + 4 : r.left() + 4 + iconSize().width() + 5;
    // The badge sits in the top right corner; a caption centred on the whole tab runs under
    // it (long words, two-line captions), so with a badge the caption is centred below it.
    const int ust = rozet(index) > 0 ? qMax(r.top(), rozetAlani(index).bottom() + 1) : r.top();
    const QRect alan(x, ust, r.right() - x, r.bottom() - ust + 1);
    return QFontMetrics(font()).boundingRect(alan, Qt::AlignLeft | Qt::AlignVCenter, yaziMetni(index));
}

void TsTabBar::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        if (!isTabVisible(i) || !e->rect().intersects(r))
            continue;
        p.drawImage(r.topLeft(), sekmeResmi(i));
    }
}

// Switching pages repaints the whole bar, and its antialiased gradients,
// captions and badge numbers cost more than much of the page below: each tab
// is drawn once for what it shows and copied afterwards.
QImage TsTabBar::sekmeResmi(int i) const
{
    const QRect r = tabRect(i);
    const qreal dpr = devicePixelRatioF();
    // The badge's number is set in points: the picture takes the screen's
    // resolution, so that the number keeps that screen's size.
    const int dpi = logicalDpiY();
    // The key is a hash of what the tab shows, not a text of it: spelling
    // it out cost as much as copying the image.
    const size_t ozet = qHashMulti(size_t(0x5e4e3e), r.width(), r.height(), dpr, dpi, i == currentIndex(),
                                   isTabEnabled(i), rozet(i), tabIcon(i).cacheKey(), font(), yaziMetni(i),
                                   m_sekme.rgba(), m_secim.rgba(), m_yazi.rgba(), m_secimYazi.rgba(), m_kenar.rgba(),
                                   iconSize().width(), iconSize().height());
    if (auto it = m_resimler.constFind(ozet); it != m_resimler.cend())
        return *it;
    QImage resim = seffafResim(this, r.size() * dpr);
    resim.setDevicePixelRatio(dpr);
    {
        QPainter p(&resim);
        p.translate(-r.topLeft());
        sekmeCiz(p, i);
    }
    // Badges count on: old numbers are let go now and then.
    if (m_resimler.size() >= 64)
        m_resimler.clear();
    m_resimler.insert(ozet, resim);
    return resim;
}

void TsTabBar::sekmeCiz(QPainter &p, int i) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = tabRect(i).adjusted(2, 2, -2, -2);
    const bool secili = i == currentIndex();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const QColor taban = secili ? m_secim : m_sekme;
    g.setColorAt(0, taban.lighter(secili ? 115 : 104));
    g.setColorAt(1, taban.darker(secili ? 110 : 104));
    p.setPen(QPen(m_kenar, 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);

    const QIcon simge = tabIcon(i);
    if (!simge.isNull()) {
        const QSize is = iconSize();
        const QRect ir(r.left() + 4, r.top() + (r.height() - is.height()) / 2, is.width(), is.height());
        simge.paint(&p, ir, Qt::AlignCenter, isTabEnabled(i) ? QIcon::Normal : QIcon::Disabled);
    }
    p.setFont(font());
    p.setPen(secili ? m_secimYazi : m_yazi);
    p.drawText(yaziAlani(i), Qt::AlignLeft | Qt::AlignVCenter, yaziMetni(i));

    const int n = rozet(i);
    if (n > 0) {
        const QRect b = rozetAlani(i);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(Qt::red));
        p.drawRoundedRect(QRectF(b), kRozet / 2.0, kRozet / 2.0);
        p.setFont(rozetYazisi());
        p.setPen(Qt::white);
        p.drawText(b, Qt::AlignCenter, QString::number(n));
    }
}

// --- TsPageControl --------------------------------------------------------------

// Switching pages paints the whole page, and first the window and the pane
// under it, each a fill as large as the page. On a solid pane the stack of
// pages is opaque and paints the pane itself: Qt paints nothing under it.
//
// An opaque widget whose children are dirty too is painted twice by Qt (once
// alone, once under the children). The stack's own switch marks the stack and
// every child of the new page dirty, so the switch runs with the stack's
// updates held, and the stack alone is marked dirty after it.
TsPageControl::TsPageControl(QWidget *parent) : QTabWidget(parent), m_bar(new TsTabBar(this))
{
    m_yigin = findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (m_yigin)
        m_yigin->installEventFilter(this);
    // Connected before the tab widget's own handler, which switches the stack.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int i) {
        if (TsTabSheet *s = sayfa(i); s && !s->isVisible())
            emit s->gosterilecek();
        if (m_zeminDolu && m_yigin && m_yigin->updatesEnabled()) {
            m_gecis = true;
            m_yigin->setAttribute(Qt::WA_UpdatesDisabled, true);
            // Should the switch end without a word, the stack is not left held.
            QMetaObject::invokeMethod(this, &TsPageControl::gecisBitti, Qt::QueuedConnection);
        }
    });
    setTabBar(m_bar);
    connect(this, &QTabWidget::currentChanged, this, &TsPageControl::gecisBitti);
    setDocumentMode(false);
}

void TsPageControl::gecisBitti()
{
    if (!m_gecis)
        return;
    m_gecis = false;
    m_yigin->setAttribute(Qt::WA_UpdatesDisabled, false);
    m_yigin->update();
}

bool TsPageControl::event(QEvent *e)
{
    const bool sonuc = QTabWidget::event(e);
    if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange)
        zeminiDenetle();
    return sonuc;
}

bool TsPageControl::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_yigin && e->type() == QEvent::Paint && m_zeminDolu) {
        QPainter p(m_yigin);
        p.setClipRegion(static_cast<QPaintEvent *>(e)->region());
        QStyleOptionTabWidgetFrame opt;
        initStyleOption(&opt);
        bolmeyiCiz(p, style()->subElementRect(QStyle::SE_TabWidgetTabPane, &opt, this).translated(-m_yigin->pos()));
    }
    return QTabWidget::eventFilter(o, e);
}

// The pane as the tab widget paints it, over `alan`.
void TsPageControl::bolmeyiCiz(QPainter &p, const QRect &alan) const
{
    QStyleOptionTabWidgetFrame opt;
    initStyleOption(&opt);
    opt.rect = alan;
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
}

// Whether the pane covers its inside: tried on a small pane, as a skin may
// give it no background, or a picture with holes.
void TsPageControl::zeminiDenetle()
{
    bool dolu = m_yigin && !documentMode();
    if (dolu) {
        QImage deneme(48, 48, QImage::Format_ARGB32_Premultiplied);
        deneme.fill(Qt::transparent);
        {
            QPainter p(&deneme);
            bolmeyiCiz(p, deneme.rect());
        }
        for (const QPoint n : {QPoint(8, 8), QPoint(39, 8), QPoint(24, 24), QPoint(8, 39), QPoint(39, 39)})
            dolu = dolu && qAlpha(deneme.pixel(n)) == 255;
    }
    m_zeminDolu = dolu;
    if (m_yigin)
        m_yigin->setAttribute(Qt::WA_OpaquePaintEvent, dolu);
}

TsTabSheet *TsPageControl::sayfaEkle(const QString &ad, const QString &baslik, const QIcon &simge)
{
    auto *s = new TsTabSheet;
    s->setObjectName(ad);
    addTab(s, simge, baslik);
    connect(s, &TsTabSheet::bagTagChanged, m_bar, [this] { m_bar->update(); });
    return s;
}

TsTabSheet *TsPageControl::sayfa(int index) const { return qobject_cast<TsTabSheet *>(widget(index)); }

TsTabSheet *TsPageControl::sayfa(const QString &ad) const
{
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == ad)
            return sayfa(i);
    return nullptr;
}

// A hidden sheet is hidden from this user (the campaign tab of type 4): no caller may bring it up.
void TsPageControl::setActivePage(TsTabSheet *s)
{
    const int i = indexOf(s);
    if (i >= 0 && isTabVisible(i))
        setCurrentIndex(i);
}
TsTabSheet *TsPageControl::activePage() const { return qobject_cast<TsTabSheet *>(currentWidget()); }

QImage seffafResim(const QWidget *w) { return seffafResim(w, w->size()); }

QImage seffafResim(const QWidget *w, QSize boyut)
{
    QImage resim(boyut, QImage::Format_ARGB32_Premultiplied);
    resim.setDotsPerMeterX(qRound(w->logicalDpiX() / 0.0254));
    resim.setDotsPerMeterY(qRound(w->logicalDpiY() / 0.0254));
    resim.fill(Qt::transparent);
    return resim;
}

// --- TsLabel, TsButton ------------------------------------------------------------

QString TsLabel::gorunus() const
{
    // Rich text, links, pictures, movies, selectable text and mnemonics
    // are painted as usual.
    if (!pixmap().isNull() || movie() || buddy() || textFormat() == Qt::RichText
        || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))
        || (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
        return {};
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|")
               .arg(int(alignment()))
               .arg(wordWrap())
               .arg(margin())
               .arg(indent())
               .arg(isEnabled())
               .arg(frameStyle())
               .arg(hasFocus())
        + text();
}

QString TsButton::gorunus() const
{
    QStyleOptionButton o;
    initStyleOption(&o);
    return QStringLiteral("%1|%2|%3|%4|%5|").arg(int(o.state)).arg(int(o.features)).arg(o.icon.cacheKey())
               .arg(o.iconSize.width())
               .arg(o.iconSize.height())
        + o.text;
}

void TsLabel::resmeCiz(QImage &resim)
{
    QPainter p(&resim);
    p.setFont(font());
    drawFrame(&p);
    // Where the label lays out its text: inside margin and indent.
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::LayoutDirection yon = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int hiza = int(QStyle::visualAlignment(yon, alignment()));
    int girinti = indent();
    if (girinti < 0 && frameWidth())
        girinti = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (girinti > 0) {
        if (hiza & Qt::AlignLeft)
            r.setLeft(r.left() + girinti);
        if (hiza & Qt::AlignRight)
            r.setRight(r.right() - girinti);
        if (hiza & Qt::AlignTop)
            r.setTop(r.top() + girinti);
        if (hiza & Qt::AlignBottom)
            r.setBottom(r.bottom() - girinti);
    }
    QStyleOption o;
    o.initFrom(this);
    const int bayraklar = hiza | (wordWrap() ? int(Qt::TextWordWrap) : 0)
        | (yon == Qt::LeftToRight ? int(Qt::TextForceLeftToRight) : int(Qt::TextForceRightToLeft));
    style()->drawItemText(&p, r, bayraklar, o.palette, isEnabled(), text(), foregroundRole());
}

void TsButton::resmeCiz(QImage &resim)
{
    QStyleOptionButton o;
    initStyleOption(&o);
    QPainter p(&resim);
    p.setFont(font());
    style()->drawControl(QStyle::CE_PushButton, &o, &p, this);
}

// --- TsGroupBox --------------------------------------------------------------------

void TsGroupBox::paintEvent(QPaintEvent *)
{
    QStyleOptionGroupBox o;
    initStyleOption(&o);
    QPainter p(this);
    if (p.device()->devicePixelRatio() != 1 || isCheckable()) {
        style()->drawComplexControl(QStyle::CC_GroupBox, &o, &p, this);
        return;
    }
    const Gorunus g{size(), int(o.state), o.text, logicalDpiY()};
    if (m_resim.isNull() || !(g == m_gorunus)) {
        QImage resim = seffafResim(this);
        {
            QPainter rp(&resim);
            rp.setFont(font());
            style()->drawComplexControl(QStyle::CC_GroupBox, &o, &rp, this);
        }
        // A few pixels in from the contents lie the frame's rounded corners;
        // past them a skin's group box paints nothing, unless it gives the
        // box a background: then the whole picture is copied.
        m_bos = contentsRect().adjusted(4, 4, -4, -4) & resim.rect();
        for (int y = m_bos.top(); y <= m_bos.bottom() && !m_bos.isNull(); ++y) {
            const auto *satir = reinterpret_cast<const QRgb *>(resim.constScanLine(y));
            for (int x = m_bos.left(); x <= m_bos.right(); ++x)
                if (qAlpha(satir[x]) != 0) {
                    m_bos = QRect();
                    break;
                }
        }
        m_resim = std::move(resim);
        m_gorunus = g;
    }
    if (m_bos.isEmpty()) {
        p.drawImage(0, 0, m_resim);
        return;
    }
    const QRect t = m_resim.rect();
    for (const QRect &r : {QRect(0, 0, t.width(), m_bos.top()),
                           QRect(0, m_bos.bottom() + 1, t.width(), t.height() - m_bos.bottom() - 1),
                           QRect(0, m_bos.top(), m_bos.left(), m_bos.height()),
                           QRect(m_bos.right() + 1, m_bos.top(), t.width() - m_bos.right() - 1, m_bos.height())})
        if (!r.isEmpty())
            p.drawImage(r.topLeft(), m_resim, r);
}

void TsGroupBox::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange)
        m_resim = QImage();
    QGroupBox::changeEvent(e);
}

// --- TMesgulAnimasyonu --------------------------------------------------------------

TMesgulAnimasyonu::TMesgulAnimasyonu(QWidget *parent) : QWidget(parent)
{
    setFixedSize(32, 32);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TMesgulAnimasyonu::showEvent(QShowEvent *)
{
    if (!m_timer)
        m_timer = startTimer(90);
}

void TMesgulAnimasyonu::hideEvent(QHideEvent *)
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void TMesgulAnimasyonu::timerEvent(QTimerEvent *)
{
    m_adim = (m_adim + 1) % 12;
    update();
}

void TMesgulAnimasyonu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF merkez = QRectF(rect()).center();
    const double yaricap = qMin(width(), height()) / 2.0 - 4;
    for (int i = 0; i < 12; ++i) {
        const double aci = (i * 30.0) * M_PI / 180.0;
        const int yas = (i - m_adim + 12) % 12;
        QColor c(0x2b, 0x6c, 0xb5);
        c.setAlphaF(1.0 - yas / 13.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(merkez + QPointF(std::cos(aci) * yaricap, std::sin(aci) * yaricap), 2.6, 2.6);
    }
}

// --- TRxGIFAnimator -----------------------------------------------------------------

TRxGIFAnimator::TRxGIFAnimator(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

bool TRxGIFAnimator::resimYukle(const QByteArray &veri)
{
    auto *tampon = new QBuffer(this);
    tampon->setData(veri);
    tampon->open(QIODevice::ReadOnly);
    auto *film = new QMovie(tampon, QByteArray(), this);
    if (!film->isValid()) {
        delete film;
        delete tampon;
        return false;
    }
    if (m_film) {
        m_film->stop();
        delete m_film;
    }
    delete m_tampon;
    m_film = film;
    m_tampon = tampon;
    m_veri = veri;
    film->setCacheMode(QMovie::CacheAll);
    setMovie(film);
    film->start();
    return true;
}

bool TRxGIFAnimator::resimYukle(const QString &dosya)
{
    QFile f(dosya);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return resimYukle(f.readAll());
}

} // namespace varo::shell
