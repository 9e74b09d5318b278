/*
 * Lays out the modal order confirmation: a boxed summary label in a bold fixed-pitch font, the
 * question beneath it, and Evet and Hayır buttons that accept or reject the dialog.
 */
#include "basket/siparisonay.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varo::sepet {

TONAYSIP::TONAYSIP(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TONAYSIP"));
    setWindowTitle(QStringLiteral("Sipariş Onay"));
    setModal(true);
    auto *dikey = new QVBoxLayout(this);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Plain text, so the summary is shown as given and never read as markup.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setFrameShape(QFrame::Box);
    Label2->setMargin(8);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Courier New where it is installed; otherwise whatever the system calls
    // its fixed-pitch face, so the summary still lines up.
    QFont sabit(QStringLiteral("Courier New"));
    sabit.setStyleHint(QFont::TypeWriter);
    sabit.setFixedPitch(true);
    // `QFontInfo` reports the font actually matched, so this catches systems without Courier New.
    if (!QFontInfo(sabit).fixedPitch())
        sabit = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Set after the fallback so that either font gets the same size and weight.
    sabit.setPixelSize(16);
    sabit.setBold(true);
    Label2->setFont(sabit);
    dikey->addWidget(Label2);

    Label1 = new QLabel(QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont soru = Label1->font();
    soru.setPixelSize(20);
    soru.setBold(true);
    Label1->setFont(soru);
    dikey->addWidget(Label1);

    auto *tuslar = new QHBoxLayout;
    Evet = new QPushButton(QStringLiteral("Evet"), this);
    Evet->setObjectName(QStringLiteral("Evet"));
    Hayir = new QPushButton(QStringLiteral("Hayır"), this);
    Hayir->setObjectName(QStringLiteral("Hayir"));
    tuslar->addWidget(Evet);
    tuslar->addStretch(1);
    tuslar->addWidget(Hayir);
    dikey->addLayout(tuslar);
    // `exec` then returns `QDialog::Accepted` for Evet, and `Rejected` for Hayır or the close
    // button.
    connect(Evet, &QPushButton::clicked, this, &QDialog::accept);
    connect(Hayir, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog takes the size its contents ask for and cannot be resized.
    dikey->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace varo::sepet
