/*
 * Shows a frameless login dialog cut to the outline of its picture, fills name and password from
 * the remembered settings and runs a two-stage login. Button1Click marks stage 1 and fetches the
 * external address on a worker thread while the ring animation runs. Devamet then marks stage 2
 * and runs the injected login call on a worker with copies of the typed text. evaluate hands the
 * result and a set of hooks to evaluateLogin, resets the stage and emits loginEvaluated. m_stage
 * is the shared guard that keeps a second click or Enter from starting a parallel login.
 */
#include "app/login/girisform.h"

#include "app/identity/identity.h"
#include "shell/arkaplan.h"
#include "shell/mesajkutusu.h"
#include "shell/ortak.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QValidator>
#include <memory>
#include <stdexcept>

// The picture lives in a static library; make sure its resources are registered.
static void initLoginResources() { Q_INIT_RESOURCE(login); }

namespace varo::login {

namespace {

// Forces typed text to upper case as it is entered.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the whole text to upper case on every change and never rejects input, so both
    // fields hold only capitals when read.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

void defaultMessage(const QString &text, MessageKind kind)
{
    // Any kind other than Hata or Uyari, Bilgi included, is shown as information.
    const shell::MesajTuru tur = kind == MessageKind::Hata    ? shell::mtError
                                 : kind == MessageKind::Uyari ? shell::mtWarning
                                                              : shell::mtInformation;
    shell::MesajKutusu(text, tur, {shell::mbOK}, shell::mbOK);
}

void defaultWarning(QWidget *parent, const QString &text)
{
    // Used only when no warning function was set; parented to the dialog so it stays above it.
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::NoButton, parent);
    box.setDefaultButton(box.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole));
    box.exec();
}

} // namespace

// --- animation -------------------------------------------------------------

LoginAnimation::LoginAnimation(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void LoginAnimation::setAnimated(bool on)
{
    // A second start is ignored while a timer runs; at 80 ms per step and 12 steps, the bright
    // spoke goes round once in 960 ms.
    if (on && !m_timer)
        m_timer = startTimer(80);
    else if (!on && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void LoginAnimation::timerEvent(QTimerEvent *)
{
    m_step = (m_step + 1) % 12;
    update();
}

void LoginAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    // Keeps 4 px clear for the round caps of the 4 px pen; in the 50x50 widget r is 21 and each
    // spoke runs from 11.55 to 21 px out.
    const double r = qMin(width(), height()) / 2.0 - 4;
    for (int i = 0; i < 12; ++i) {
        QColor c(244, 162, 97);
        // Spoke i gets alpha ((i - step + 12) % 12 + 1)/12: with step 3, spoke 2 is opaque and
        // spoke 3 is faintest, so the bright end moves one spoke per tick.
        c.setAlphaF(((i - m_step + 12) % 12 + 1) / 12.0);
        p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -r * 0.55), QPointF(0, -r));
        p.rotate(30);
    }
}

// --- dialog ------------------------------------------------------------------

Tgirisform::Tgirisform(QWidget *parent, const QString &iniPath)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      m_settings(iniPath.isEmpty() ? LoginSettings::defaultIniPath() : iniPath)
{
    setObjectName(QStringLiteral("girisform"));
    setWindowTitle(QStringLiteral("Giriş"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);

    initLoginResources();
    m_background.load(QStringLiteral(":/login/giris.png"));
    setFixedSize(368, 579);
    // Cut the window to the picture's outline; the transparent corners and
    // the area around the emblem are not part of the window.
    setAttribute(Qt::WA_TranslucentBackground);
    // If the picture failed to load there is no mask, and paintEvent fills a plain colour instead.
    if (!m_background.isNull())
        setMask(m_background.mask());

    auto makeLabel = [this](const char *name, const QString &text, const QRect &geo, const QString &style) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geo);
        l->setStyleSheet(style);
        return l;
    };
    m_label1 = makeLabel("Label1", QStringLiteral(" Kullanıcı Adı:"), QRect(30, 280, 308, 24),
                         QStringLiteral("color: white;"));
    m_label2 = makeLabel("Label2", QStringLiteral(" Şifre:"), QRect(30, 362, 308, 26),
                         QStringLiteral("color: white; background: #e76f51;"));

    m_adi = new QLineEdit(this);
    m_adi->setObjectName(QStringLiteral("adi"));
    m_adi->setGeometry(30, 306, 308, 32);
    m_adi->setValidator(new UpperCaseValidator(m_adi));

    m_button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_button2->setGeometry(30, 490, 146, 40);
    m_button2->setAutoDefault(false);

    m_benihatirla = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    m_benihatirla->setObjectName(QStringLiteral("benihatirla"));
    m_benihatirla->setGeometry(30, 440, 200, 28);
    // Ticked unless AyarOku finds a settings file that says otherwise.
    m_benihatirla->setChecked(true);
    // White text on the dark picture; the box is drawn here because the
    // style would draw its tick in the text colour, white on white.
    m_benihatirla->setStyleSheet(QStringLiteral(
        "QCheckBox { color: white; spacing: 6px; }"
        "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #8daed8; border-radius: 2px;"
        " background: white; }"
        "QCheckBox::indicator:checked { image: url(:/login/tik.svg); }"));

    m_sifre = new QLineEdit(this);
    m_sifre->setObjectName(QStringLiteral("sifre"));
    m_sifre->setGeometry(30, 392, 308, 32);
    m_sifre->setEchoMode(QLineEdit::Password);
    // Stars, not the style's dots (see showEvent).
    m_sifre->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    m_sifre->setValidator(new UpperCaseValidator(m_sifre));

    m_button1 = new QPushButton(QStringLiteral("Giriş"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setGeometry(192, 490, 146, 40);
    m_button1->setAutoDefault(false);

    m_animation = new LoginAnimation(this);
    m_animation->setObjectName(QStringLiteral("RxGIFAnimator1"));
    m_animation->setGeometry(159, 230, 50, 50);
    m_animation->hide();


    // A screen reader names each field after its label.
    m_label1->setBuddy(m_adi);
    m_label2->setBuddy(m_sifre);
    m_adi->setAccessibleName(QStringLiteral("Kullanıcı Adı"));
    m_sifre->setAccessibleName(QStringLiteral("Şifre"));

    setTabOrder(m_adi, m_button2);
    setTabOrder(m_button2, m_benihatirla);
    setTabOrder(m_benihatirla, m_sifre);
    setTabOrder(m_sifre, m_button1);
    m_adi->setFocus();

    m_adi->installEventFilter(this);
    m_sifre->installEventFilter(this);
    connect(m_button1, &QPushButton::clicked, this, &Tgirisform::Button1Click);
    connect(m_button2, &QPushButton::clicked, this, &Tgirisform::Button2Click);

    // Centres on the available area of the primary screen; with no screen the window keeps its
    // default position.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    // FormCreate
    m_idsi = identity::BilgisayarIdAl();
    AyarOku();
}

bool Tgirisform::loginRunning() const { return m_stage != 0; }

void Tgirisform::AyarOku()
{
    // Without a settings file the fields stay empty and the box stays ticked.
    if (!m_settings.exists())
        return;
    const RememberedLogin r = m_settings.read();
    m_benihatirla->setChecked(r.hatirla);
    // Name and password are filled in only when the stored flag was true.
    if (m_benihatirla->isChecked()) {
        m_adi->setText(r.isim);
        m_sifre->setText(r.sifre);
    }
}

void Tgirisform::AyarKaydet()
{
    QString neden;
    // The box state is written along with name and password on every call, ticked or not; only a
    // failed write goes on to the error box.
    if (m_settings.write({m_adi->text(), m_sifre->text(), m_benihatirla->isChecked()}, &neden))
        return;
    // As a failed file write does anywhere in the program: the general error
    // box with the reason. The login itself goes on; only the remembered
    // name is not kept, and the user now knows why.
    const QString metin = QStringLiteral("Ayar dosyası yazılamadı: ") + QDir::toNativeSeparators(m_settings.path())
                          + QStringLiteral("\n") + neden;
    shell::GenelHataGoster(std::make_exception_ptr(std::runtime_error(metin.toStdString())));
}

bool Tgirisform::emptyFieldWarning(QLineEdit *edit, const QString &text)
{
    // Text of only spaces counts as empty. True means a warning was shown and the caller must
    // stop.
    if (!edit->text().trimmed().isEmpty())
        return false;
    QApplication::beep();
    if (m_uyari)
        m_uyari(this, text);
    else
        defaultWarning(this, text);
    edit->selectAll();
    edit->setFocus();
    return true;
}

bool Tgirisform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed in both fields by returning true, so the dialog's own default-button
        // handling never sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_adi) {
                // A non-empty name moves focus on to the password with its text selected.
                if (!emptyFieldWarning(m_adi, QStringLiteral("Lütfen kullanıcı adını giriniz !"))) {
                    m_sifre->selectAll();
                    m_sifre->setFocus();
                }
                return true;
            }
            if (watched == m_sifre) {
                // Starts the login only while Giriş is enabled, which it is not from the first
                // click until a failure enables it again.
                if (!emptyFieldWarning(m_sifre, QStringLiteral("Lütfen kullanıcı şifresini giriniz !"))
                    && m_button1->isEnabled())
                    Button1Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tgirisform::Button1Click()
{
    // Ignores clicks while stage 1 or 2 is in progress.
    if (m_stage != 0)
        return;
    m_stage = 1;
    m_button1->setText(QStringLiteral("Bağlanıyor..."));
    m_button1->setEnabled(false);

    // Closure state shared by body and completion: the external address.
    auto i = std::make_shared<QString>();
    QPointer<Tgirisform> self(this);
    // The body runs on a worker thread; showing the animation is posted to the UI thread, and the
    // QPointer skips it if the dialog has already gone.
    shell::Async([self, i] {
        shell::ArayuzeGonder([self] {
            if (self) {
                self->m_animation->show();
                self->m_animation->setAnimated(true);
            }
        });
        *i = identity::DisIpAl();
    }).Await([this, i] {
        // The button stays disabled; only failureReport enables it again.
        m_button1->setText(QStringLiteral("Giriş!"));
        Devamet(*i);
    }, this);
}

void Tgirisform::Devamet(const QString &i)
{
    m_stage = 2;
    struct Durum {
        bool dogrusonuc = false;
        LoginAnswer answer;
    };
    auto durum = std::make_shared<Durum>();
    // Copies are taken on the UI thread, so the worker reads no widget or member while it runs.
    const LoginCall call = m_call;
    const QString idsi = m_idsi;
    const QString adi = m_adi->text(), sifre = m_sifre->text();
    shell::Async([durum, call, idsi, i, adi, sifre] {
        // With no call set, dogrusonuc stays false and the answer stays default-constructed.
        if (!call)
            return;
        try {
            durum->dogrusonuc = call(idsi, i, adi, sifre, durum->answer);
        } catch (...) {
            durum->dogrusonuc = false;
        }
    }).Await([this, durum] { evaluate(durum->dogrusonuc, durum->answer); }, this);
}

void Tgirisform::evaluate(bool dogrusonuc, const LoginAnswer &answer)
{
    // The animation stops before the evaluation, whose hooks may open dialogs or end the process.
    m_animation->hide();
    m_animation->setAnimated(false);
    LoginHooks h;
    h.guncellemeAc = m_guncellemeAc;
    h.yeniKullaniciIstegi = m_yeniKullanici;
    h.cariSecimiYap = m_cariSecimi;
    h.ayarKaydet = [this] { AyarKaydet(); };
    h.failure = [this](const QString &text, MessageKind kind) { failureReport(text, kind); };
    // The stage goes back to 0 before accept, so loginRunning is already false when exec returns.
    h.accept = [this] { m_stage = 0; accept(); };
    h.terminate = [] { shell::SureciSonlandir(0); };
    m_lastOutcome = evaluateLogin(dogrusonuc, answer, m_adi->text(), m_sifre->text(), h);
    // Reset after every outcome, so a failed login can be retried.
    m_stage = 0;
    emit loginEvaluated(m_lastOutcome);
}

void Tgirisform::failureReport(const QString &text, MessageKind kind)
{
    if (m_mesaj)
        m_mesaj(text, kind);
    else
        defaultMessage(text, kind);
    // Only this failure path enables Giriş again; the name is selected for retyping.
    m_button1->setEnabled(true);
    m_adi->selectAll();
    m_adi->setFocus();
}

void Tgirisform::Button2Click() { shell::SureciSonlandir(0); }

void Tgirisform::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Under an application style sheet the edit picks up its password
    // character while being polished, before its own rule applies; a style
    // change makes it read the character anew.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(m_sifre, &styleChange);
}

void Tgirisform::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_background.isNull())
        p.fillRect(rect(), QColor(29, 53, 87));
    else
        p.drawPixmap(0, 0, m_background);
}

// The whole body is a handle for moving the window.
void Tgirisform::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        // Offset of the cursor from the window's top-left corner, kept for the whole drag so the
        // window does not jump.
        m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(e);
}

void Tgirisform::mouseMoveEvent(QMouseEvent *e)
{
    // Moves only while a drag begun by a left press still has the left button held.
    if (m_dragging && (e->buttons() & Qt::LeftButton))
        move(e->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(e);
}

void Tgirisform::mouseReleaseEvent(QMouseEvent *e)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(e);
}

} // namespace varo::login
