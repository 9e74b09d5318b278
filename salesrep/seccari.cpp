/*
 * Shows a modal dialog for choosing a customer. A row of state buttons and a search edit fill a
 * read-only grid from the server, a side panel shows the focused customer's details, and a context
 * menu fetches reports. Every server call goes through a function member of SeccariSunucusu,
 * checked by kanca(), and list and count errors go to the general error box through genelHataIle.
 * Each list is fetched into a local DataSet and only then copied into CARILER by listeyiDoldur,
 * which also refreshes the grid and the panel. CariSecimiCalistir builds the dialog, fills the
 * button counts and runs it. Seç accepts once cariyiSec succeeds, and Vazgeç ends the whole
 * process.
 */
#include "salesrep/seccari.h"

#include "shell/anapencere.h"
#include "shell/arkaplan.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"
#include "grid/gridview.h"
#include "protocol/dataset.h"
#include "protocol/transferobjects.h"
#include "salesrep/tarihsec.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace varo::temsilci {

namespace {

// List and count errors reach the general error box; the window stays open.
template <class F>
void genelHataIle(F &&is)
{
    // Catches every exception, not only std::exception, and hands it to GenelHataGoster.
    try {
        is();
    } catch (...) {
        shell::GenelHataGoster(std::current_exception());
    }
}

// Makes a selectable, word-wrapping value label for the info panel, with `ad` as its object name.
QLabel *degerEtiketi(QWidget *parent, const char *ad)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(ad));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
}

}  // namespace

// ---- TsBitBtn ----

TsBitBtn::TsBitBtn(const QString &baslik, const QColor &renk, QWidget *parent)
    : QPushButton(parent), m_baslik(baslik), m_renk(renk)
{
    // The size is fixed. The search edit's maximum width of 155 * 4 is the width of four of these
    // buttons.
    setFixedSize(155, 60);
    setCursor(Qt::PointingHandCursor);
    // Enter belongs to the search edit; no list button is the default.
    setAutoDefault(false);
}

// The style draws the button frame with the text and icon cleared; the disc, title and caption are
// then painted over it.
void TsBitBtn::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    o.text.clear();
    o.icon = {};
    p.drawControl(QStyle::CE_PushButton, o);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture: a coloured disc with the state's initial.
    const QRect resim(8, (height() - 36) / 2, 36, 36);
    p.setPen(Qt::NoPen);
    // A disabled button shows its disc in the palette's disabled button colour instead of the
    // state colour.
    p.setBrush(isEnabled() ? m_renk : palette().color(QPalette::Disabled, QPalette::Button));
    p.drawEllipse(resim);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(resim, Qt::AlignCenter, m_baslik.left(1));
    // Title of the state above the caption; the caption wraps in what is left.
    QRect yazi = rect().adjusted(resim.right() + 8, 4, -4, -4);
    p.setPen(palette().color(QPalette::ButtonText));
    // A titled button shows the title in 11 px type in the top 28 px and the caption (the count)
    // below it in bold 18 px. A button without a title centres its caption in 13 px.
    if (!m_baslik.isEmpty()) {
        QFont k = font();
        k.setPixelSize(11);
        p.setFont(k);
        const QRect ust(yazi.left(), yazi.top(), yazi.width(), 28);
        p.drawText(ust, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_baslik);
        yazi.setTop(yazi.top() + 28);
        f.setPixelSize(18);
    } else {
        f.setPixelSize(13);
    }
    p.setFont(f);
    p.drawText(yazi, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
}

// ---- Tseccari ----

Tseccari::Tseccari(TSonucBilgisi &bilgim, SeccariSunucusu sunucu, QWidget *parent)
    : QDialog(parent), m_bilgim(bilgim), m_sunucu(std::move(sunucu))
{
    setObjectName(QStringLiteral("seccari"));
    setWindowTitle(QStringLiteral("Cari Seçimi"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // pdfAc and tarihSor are replaceable members. By default a report opens through the desktop
    // and the date dialog runs modally.
    belgelerKlasoru = shell::BelgelerKlasoru();
    pdfAc = [](const QString &dosya) { QDesktopServices::openUrl(QUrl::fromLocalFile(dosya)); };
    tarihSor = [](Ttarihsec &d) { return d.exec() == QDialog::Accepted; };

    auto *ana = new QVBoxLayout(this);

    // Top panel: the list buttons and the search edit.
    auto *ust = new QWidget(this);
    ust->setObjectName(QStringLiteral("sPanel1"));
    auto *ustDuzen = new QVBoxLayout(ust);
    ustDuzen->setContentsMargins(0, 0, 0, 0);
    auto *dugmeler = new QHBoxLayout;
    auto dugme = [&](TsBitBtn *&b, const char *ad, const QString &baslik, const QColor &renk, const QString &ipucu) {
        b = new TsBitBtn(baslik, renk, ust);
        b->setObjectName(QLatin1String(ad));
        b->setToolTip(ipucu);
        dugmeler->addWidget(b);
    };
    // sBitBtn2 gets no title, so it is painted with its caption alone.
    dugme(sBitBtn2, "sBitBtn2", {}, QColor(0x2b, 0x6c, 0xb5), QStringLiteral("Tüm Carileri Listeler"));
    sBitBtn2->setText(QStringLiteral("Tüm Cariler"));
    dugme(sepettus, "sepettus", QStringLiteral("Sepette"), QColor(0x8e, 0x44, 0xad),
          QStringLiteral("Sipariş sepetinde \r\nstok olan carileri listeler."));
    dugme(alinditus, "alinditus", QStringLiteral("Alınan"), QColor(0xc0, 0x39, 0x2b),
          QStringLiteral("Yeni Alınan \r\nSiparişleri Listeler"));
    dugme(onaylanditus, "onaylanditus", QStringLiteral("Onaylanan"), QColor(0xd3, 0x54, 0x00),
          QStringLiteral("Onaylanan Siparişler"));
    dugme(goruldutus, "goruldutus", QStringLiteral("Görülen"), QColor(0xf3, 0x9c, 0x12),
          QStringLiteral("Görülen Siparişler"));
    dugme(parcalihazirlandi, "parcalihazirlandi", QStringLiteral("Eksik Hazırlanan"), QColor(0x16, 0xa0, 0x85),
          QStringLiteral("Eksik Hazırlanan siparişler"));
    dugme(hazirlanditus, "hazirlanditus", QStringLiteral("Hazırlanan"), QColor(0x27, 0xae, 0x60),
          QStringLiteral("Hazırlanan Siparişler"));
    dugme(sevktus, "sevktus", QStringLiteral("Sevk Edilen"), QColor(0x34, 0x49, 0x5e),
          QStringLiteral("Sevk Edilen Siparişler"));
    dugmeler->addStretch(1);
    ustDuzen->addLayout(dugmeler);
    NEdit1 = new QLineEdit(ust);
    NEdit1->setObjectName(QStringLiteral("NEdit1"));
    QFont af = NEdit1->font();
    af.setPixelSize(18);
    NEdit1->setFont(af);
    NEdit1->setMaximumWidth(155 * 4);
    NEdit1->setPlaceholderText(QStringLiteral("Cari kodu veya adı"));
    // Upper case as typed.
    connect(NEdit1, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString u = t.toUpper();
        if (u != t) {
            const int p = NEdit1->cursorPosition();
            NEdit1->setText(u);
            NEdit1->setCursorPosition(p);
        }
    });
    // Enter searches and then selects the text, so the next typing replaces it.
    connect(NEdit1, &QLineEdit::returnPressed, this, [this] {
        CariAramaYap();
        aramaKutusunaDon();
    });
    ustDuzen->addWidget(NEdit1);
    ana->addWidget(ust);

    // This searches with the edit emptied.
    connect(sBitBtn2, &QPushButton::clicked, this, [this] {
        NEdit1->clear();
        CariAramaYap();
        aramaKutusunaDon();
    });
    // Each state button passes its list code to CariDurumListele.
    const std::pair<TsBitBtn *, int> durumlar[] = {
        {sepettus, SepettekiCariler},          {alinditus, AlinanSiparisler},
        {onaylanditus, OnaylananSiparisler},   {goruldutus, GorulenSiparisler},
        {parcalihazirlandi, EksikHazirlananSiparisler}, {hazirlanditus, HazirlananSiparisler},
        {sevktus, SevkEdilenSiparisler}};
    for (const auto &[b, n] : durumlar)
        connect(b, &QPushButton::clicked, this, [this, n = n] {
            CariDurumListele(n);
            aramaKutusunaDon();
        });

    // Centre: the customer grid; right, behind the splitter, the info panel.
    sSplitter1 = new QSplitter(Qt::Horizontal, this);
    sSplitter1->setObjectName(QStringLiteral("sSplitter1"));
    // CARILER is the dialog's own list; DataSource1 binds it to the grid.
    CARILER = new DataSet(this);
    CARILER->setObjectName(QStringLiteral("CARILER"));
    DataSource1 = new DataSource(CARILER, this);
    cxGrid1DBTableView1 = new GridView(sSplitter1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    QList<GridColumn> kolonlar;
    for (const char *ad : {"CARIKOD", "CARIADI", "SATICISI", "TLBAKIYE", "DURUM", "SEPET", "ALINDI", "ONAYLANDI",
                           "GORULDU", "HAZIRLANDI", "PARCALIHAZIRLANDI"})
        kolonlar << col(QLatin1String(ad)).captionFromField();
    // Index 3 is TLBAKIYE.
    kolonlar[3].right();
    // From index 5 on (SEPET to PARCALIHAZIRLANDI) every column is right-aligned.
    for (int i = 5; i < kolonlar.size(); ++i)
        kolonlar[i].right();
    cxGrid1DBTableView1->setColumns(kolonlar);
    cxGrid1DBTableView1->setReadOnly(true);
    cxGrid1DBTableView1->setIncrementalSearch(true);
    cxGrid1DBTableView1->setRowSelect(true);
    cxGrid1DBTableView1->setFooterVisible(true);
    // The footer shows the number of listed customers as a count over CARIKOD.
    cxGrid1DBTableView1->setSummaries({{QStringLiteral("CARIKOD"), SummaryKind::Count}});
    cxGrid1DBTableView1->setDataSource(DataSource1);
    // Until a list comes the grid shows its captions alone; they are sized
    // as a list would size them, so none starts cut.
    cxGrid1DBTableView1->bestFitColumns();
    // Every change of the focused row refills the info panel.
    connect(cxGrid1DBTableView1, &GridView::focusedRecordChanged, this, &Tseccari::bilgiPaneliniDoldur);
    connect(cxGrid1DBTableView1, &GridView::rowDoubleClicked, this, [this](int) { CariSec(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds a context-menu action with an object name and connects it to a member slot of this
    // dialog.
    auto eylem = [this](QAction *&a, const char *ad, const QString &yazi, void (Tseccari::*is)()) {
        a = PopupMenu1->addAction(yazi);
        a->setObjectName(QLatin1String(ad));
        connect(a, &QAction::triggered, this, is);
    };
    eylem(C1, "C1", QStringLiteral("Cari Özeti Göster"), &Tseccari::C1Click);
    PopupMenu1->addSeparator();
    eylem(B1, "B1", QStringLiteral("Bakiyelerini Göster"), &Tseccari::B1Click);
    PopupMenu1->addSeparator();
    eylem(CariAlSatTablosuSatcl1, "CariAlSatTablosuSatcl1", QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)"),
          &Tseccari::CariAlSatTablosuSatcl1Click);
    eylem(CariTopluAlacakVadeleri1, "CariTopluAlacakVadeleri1", QStringLiteral("Cari Toplu Alacak Vadeleri"),
          &Tseccari::CariTopluAlacakVadeleri1Click);
    QWidget *tablo = cxGrid1DBTableView1->table();
    tablo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tablo, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The row under the mouse becomes the focused one, as a right click
        // in the grid does.
        const QModelIndex i = cxGrid1DBTableView1->table()->indexAt(p);
        if (i.isValid())
            cxGrid1DBTableView1->setFocusedRow(i.row());
        // indexAt takes viewport coordinates, so the point is mapped to the screen from the
        // viewport, not from the table.
        PopupMenu1->popup(cxGrid1DBTableView1->table()->viewport()->mapToGlobal(p));
    });

    sGroupBox1 = new QGroupBox(QStringLiteral("Cari Bilgileri"), sSplitter1);
    sGroupBox1->setObjectName(QStringLiteral("sGroupBox1"));
    auto *form = new QFormLayout(sGroupBox1);
    form->setLabelAlignment(Qt::AlignRight);
    // Adds one form row whose values are labels stacked vertically. Each new label is written
    // through its pointer into the matching member.
    auto satir = [&](const QString &etiket, std::initializer_list<std::pair<QLabel **, const char *>> degerler) {
        auto *kutu = new QWidget(sGroupBox1);
        auto *l = new QVBoxLayout(kutu);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        for (auto [hedef, ad] : degerler) {
            *hedef = degerEtiketi(kutu, ad);
            l->addWidget(*hedef);
        }
        form->addRow(etiket, kutu);
    };
    satir(QStringLiteral("CariKod:"), {{&carikod, "carikod"}});
    satir(QStringLiteral("Cari Adı:"), {{&cariadi, "cariadi"}});
    satir(QStringLiteral("Yetkili:"), {{&yetkili, "yetkili"}});
    satir(QStringLiteral("Özel Kod:"), {{&ozelkod, "ozelkod"}});
    satir(QStringLiteral("Ana Grup:"), {{&anagrup, "anagrup"}});
    satir(QStringLiteral("Alt Grup:"), {{&altgrup, "altgrup"}});
    satir(QStringLiteral("Adres:"), {{&adres1, "adres1"}, {&adres2, "adres2"}, {&ilce, "ilce"}});
    satir(QStringLiteral("Vergi D.:"), {{&vergi, "vergi"}});
    satir(QStringLiteral("Telefon:"), {{&telefon1, "telefon1"}, {&telefon2, "telefon2"}});
    satir(QStringLiteral("Fax:"), {{&fax1, "fax1"}, {&fax2, "fax2"}});
    satir(QStringLiteral("Gsm:"), {{&gsm, "gsm"}});
    satir(QStringLiteral("E-mail:"), {{&email, "email"}});
    satir(QStringLiteral("İndirim %:"), {{&indirim, "indirim"}});
    satir(QStringLiteral("Vade (Gün):"), {{&vade, "vade"}});
    satir(QStringLiteral("Bakiye:"), {{&bakiye, "bakiye"}});
    bakiye->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bf = bakiye->font();
    bf.setBold(true);
    bakiye->setFont(bf);
    sGroupBox1->setMinimumWidth(280);
    // The panel stays hidden until bilgiPaneliniDoldur gets a valid row.
    sGroupBox1->hide();
    sSplitter1->addWidget(cxGrid1DBTableView1);
    sSplitter1->addWidget(sGroupBox1);
    // The grid takes three parts of extra width and the panel one.
    sSplitter1->setStretchFactor(0, 3);
    sSplitter1->setStretchFactor(1, 1);
    ana->addWidget(sSplitter1, 1);

    // Bottom.
    auto *alt = new QHBoxLayout;
    secbtn = new QPushButton(QStringLiteral("Seç"), this);
    secbtn->setObjectName(QStringLiteral("secbtn"));
    vazgecbtn = new QPushButton(QStringLiteral("Vazgeç"), this);
    vazgecbtn->setObjectName(QStringLiteral("vazgecbtn"));
    for (QPushButton *b : {secbtn, vazgecbtn}) {
        b->setMinimumSize(120, 36);
        // With autoDefault off, Enter in the search edit does not press Seç or Vazgeç.
        b->setAutoDefault(false);
    }
    alt->addWidget(secbtn);
    alt->addStretch(1);
    alt->addWidget(vazgecbtn);
    ana->addLayout(alt);
    connect(secbtn, &QPushButton::clicked, this, &Tseccari::CariSec);
    // Leaving the selection leaves the program, wherever it was opened from.
    connect(vazgecbtn, &QPushButton::clicked, this, [] { shell::SureciSonlandir(0); });

    NEdit1->setFocus();
}

Tseccari::~Tseccari() = default;

// Returns the server call `f` when it is bound. Otherwise it throws std::logic_error naming the
// call `ad`, which genelHataIle shows and RaporAc swallows.
template <class F>
const F &Tseccari::kanca(const F &f, const char *ad) const
{
    if (!f)
        throw std::logic_error(std::string("Sunucu çağrısı bağlı değil: ") + ad);
    return f;
}

// Each time the dialog is shown it is sized to the screen's available area less 50 px on every
// side. For example, 1920×1040 gives 1820×940, placed 50 px in from the top left.
void Tseccari::showEvent(QShowEvent *e)
{
    if (const QScreen *s = screen()) {
        const QRect alan = s->availableGeometry();
        setGeometry(alan.left() + 50, alan.top() + 50, alan.width() - 100, alan.height() - 100);
    }
    QDialog::showEvent(e);
    NEdit1->setFocus();
}

void Tseccari::SepetSayisiYaz()
{
    genelHataIle([this] {
        // The basket count is asked for the session record and written as the Sepette button's
        // caption.
        const int n = kanca(m_sunucu.sepetSayisi, "SepetSayisi")(m_bilgim);
        sepettus->setText(sepetSayisiMetni(n));
    });
}

void Tseccari::TusSonuclari()
{
    genelHataIle([this] {
        // The counts are the distributor's, not the customer's: asked with a
        // fresh record, not the session.
        const TSonucBilgisi yeni;
        // The six counts become the captions of the state buttons.
        const TTusSonuclari t = kanca(m_sunucu.tusSonuclariVer, "TusSonuclariVer")(yeni);
        alinditus->setText(QString::number(t.Alindi()));
        onaylanditus->setText(QString::number(t.Onaylandi()));
        goruldutus->setText(QString::number(t.Goruldu()));
        parcalihazirlandi->setText(QString::number(t.ParcaliHazirlandi()));
        hazirlanditus->setText(QString::number(t.Hazirlandi()));
        sevktus->setText(QString::number(t.SevkEdildi()));
    });
}

// The search text goes as typed, already upper-cased. If the call throws, listeyiDoldur is skipped
// and the previous list stays.
void Tseccari::CariAramaYap()
{
    genelHataIle([this] {
        DataSet gelen;
        kanca(m_sunucu.cariAra, "CariAra")(m_bilgim, NEdit1->text(), gelen);
        listeyiDoldur(gelen);
    });
}

// `n` is one of the state codes bound to the buttons in the constructor.
void Tseccari::CariDurumListele(int n)
{
    genelHataIle([this, n] {
        DataSet gelen;
        kanca(m_sunucu.cariSepetVer, "CariSepetVer")(m_bilgim, n, gelen);
        listeyiDoldur(gelen);
    });
}

// The grid is detached while the rows are copied and money formatting is applied, then reattached.
// Columns are fitted to the new contents and the first row, if any, is focused.
void Tseccari::listeyiDoldur(DataSet &gelen)
{
    CARILER->disableControls();
    CARILER->copyFrom(gelen);
    shell::ParaFormatiUygula(CARILER);
    CARILER->first();
    CARILER->enableControls();
    cxGrid1DBTableView1->bestFitColumns();
    if (cxGrid1DBTableView1->rowCount() > 0)
        cxGrid1DBTableView1->setFocusedRow(0);
    // The panel is filled explicitly for whichever row is now focused; with an empty list the row
    // is negative and the panel is hidden.
    bilgiPaneliniDoldur(cxGrid1DBTableView1->focusedDataRow());
}

void Tseccari::bilgiPaneliniDoldur(int satir)
{
    // Any row outside the list, including -1 for no focus, hides the panel instead of showing
    // stale values.
    if (satir < 0 || satir >= CARILER->recordCount()) {
        sGroupBox1->hide();
        return;
    }
    const CariBilgisi b = cariBilgisiOku(*CARILER, satir);
    carikod->setText(b.carikod);
    cariadi->setText(b.cariadi);
    yetkili->setText(b.yetkili);
    ozelkod->setText(b.ozelkod);
    anagrup->setText(b.anagrup);
    altgrup->setText(b.altgrup);
    adres1->setText(b.adres1);
    adres2->setText(b.adres2);
    ilce->setText(b.ilce);
    vergi->setText(b.vergi);
    telefon1->setText(b.telefon1);
    telefon2->setText(b.telefon2);
    fax1->setText(b.fax1);
    fax2->setText(b.fax2);
    gsm->setText(b.gsm);
    email->setText(b.email);
    bakiye->setText(b.bakiye);
    vade->setText(b.vade);
    indirim->setText(b.indirim);
    sGroupBox1->show();
}

void Tseccari::aramaKutusunaDon()
{
    NEdit1->selectAll();
    NEdit1->setFocus();
}

int Tseccari::odakCariNo() const { return satirCariNo(*CARILER, cxGrid1DBTableView1->focusedDataRow()); }

QString Tseccari::odakSatici() const
{
    const QVariant v = cxGrid1DBTableView1->focusedValue(QStringLiteral("SATICISI"));
    // A null SATICISI cell gives an empty string.
    return v.isNull() ? QString() : v.toString();
}

void Tseccari::CariSec()
{
    const int satir = cxGrid1DBTableView1->focusedDataRow();
    // With no focused row nothing happens.
    if (satir < 0)
        return;
    // The dialog closes as accepted only when cariyiSec succeeds for the row.
    if (cariyiSec(*CARILER, satir, m_bilgim))
        accept();
}

// Fetches report `raporno` for customer `carino` into a file in the documents folder, or the home
// folder when none is set, and opens it. Any failure leaves no file, so nothing opens.
void Tseccari::RaporAc(int raporno, int carino, const QString &saticiadi, double tarih1, double tarih2)
{
    const QString klasor = belgelerKlasoru.isEmpty() ? QDir::homePath() : belgelerKlasoru;
    const QString dosya = raporDosyaAdi(klasor, raporno, carino);
    // The old report goes first, so that a failed fetch opens nothing stale.
    QFile::remove(dosya);
    try {
        const RaporCevabi c = kanca(m_sunucu.raporGetir, "RaporGetir")(
            RaporIstegi{raporno, raporno, m_bilgim.Sirano(), carino, saticiadi, tarih1, tarih2});
        // The file is written only for a reply that raporTamam accepts. A short or failed write
        // deletes the file again.
        if (raporTamam(c)) {
            QDir().mkpath(klasor);
            QFile f(dosya);
            if (f.open(QIODevice::WriteOnly) && f.write(c.veri) == c.veri.size())
                f.close();
            else {
                f.close();
                QFile::remove(dosya);
            }
        }
    } catch (...) {
        // A report that cannot be fetched simply does not open.
    }
    // The file opens only if it exists and an opener is set.
    if (QFile::exists(dosya) && pdfAc)
        pdfAc(dosya);
}

void Tseccari::raporIste(const RaporIstegi &i) { RaporAc(i.raporno, i.carino, i.saticiadi, i.tarih1, i.tarih2); }

// Needs a focused customer with a positive number and asks for a single date.
void Tseccari::C1Click()
{
    const int carino = odakCariNo();
    if (carino <= 0)
        return;
    Ttarihsec d(this);
    d.tekTarih();
    if (!tarihSor(d))
        return;
    raporIste(cariOzetiIstegi(m_bilgim, carino, odakSatici(), d.tarih1()));
}

// Needs a focused record. When no balance view is bound, henuzHazirDegil is shown instead.
void Tseccari::B1Click()
{
    if (!cxGrid1DBTableView1->hasFocusedRecord())
        return;
    const int carino = odakCariNo();
    if (!m_sunucu.bakiyeleriGoster) {
        shell::henuzHazirDegil();
        return;
    }
    // A copy naming the row's customer; the session itself stays as it is.
    auto bilgi = std::make_unique<TSonucBilgisi>();
    // The copy is the only record given the row's CARINO; m_bilgim itself is not changed.
    bilgi->Kopyala(m_bilgim);
    bilgi->setCARINO(carino);
    genelHataIle([&] { m_sunucu.bakiyeleriGoster(this, *bilgi); });
}

void Tseccari::CariAlSatTablosuSatcl1Click()
{
    // The focused row must have a positive customer number, while the request itself carries the
    // session's CARINO. The dialog asks for a date range.
    if (odakCariNo() <= 0)
        return;
    Ttarihsec d(this);
    if (!tarihSor(d))
        return;
    raporIste(alisSatisTablosuIstegi(m_bilgim, m_bilgim.CARINO(), odakSatici(), d.tarih1(), d.tarih2()));
}

// Needs no focused row and asks for a single date.
void Tseccari::CariTopluAlacakVadeleri1Click()
{
    Ttarihsec d(this);
    d.tekTarih();
    if (!tarihSor(d))
        return;
    raporIste(topluAlacakVadeleriIstegi(m_bilgim, d.tarih1()));
}

// Returns the dialog's exec() result, which is Accepted only after a successful CariSec. The
// counts are fetched before the dialog is shown.
int CariSecimiCalistir(QWidget *sahip, TSonucBilgisi &bilgim, const SeccariSunucusu &sunucu)
{
    Tseccari w(bilgim, sunucu, sahip);
    w.SepetSayisiYaz();
    w.TusSonuclari();
    return w.exec();
}

}  // namespace varo::temsilci
