#pragma once
// The two looks of the program: a blue one and, around the new year, a winter one.

#include <QDate>
#include <QString>

class QApplication;

namespace varo::shell {

// 26-31 December and 1-5 January.
bool KisMevsimi(const QDate &gun);
QString temaAdi(const QDate &gun); // "mavi" or "kis"
QString stilSayfasi(const QString &tema);
// The windows are laid out for Tahoma. Debian's Tahoma-metric font comes with
// Wine, in a folder the font configuration does not read: the program loads it
// itself when no Tahoma is installed. Call once, after the application object.
void YaziTipleriniYukle();
// Chooses by date and applies the style sheet to the application.
QString TemaUygula(QApplication *app, const QDate &gun = QDate::currentDate());

} // namespace varo::shell
