/*
 * Builds the grid widget: a header, a cell delegate, a footer and a table, held together by
 * GridView around a GridModel. GridHeader draws its own section captions, which wrap, with a sort
 * mark and an optional filter button, and keeps finished sections as pictures. GridDelegate paints
 * text cells through a fast one-line path with cached layouts and colour sprites, and hands
 * anything it cannot match to the style. GridTable paints grid lines as filled rectangles and
 * passes keys, current changes and double clicks to GridView. GridView keeps the table's current
 * row and the data set's cursor in step through the m_syncingCursor guard, nests
 * beginUpdate/endUpdate, and builds the sort, filter and column menus.
 */
#include "gridview.h"

#include "grid/imagelist.h"
#include "protocol/dataset.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QWidgetAction>
#include <QMenu>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStaticText>
#include <QtMath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace varo {

namespace {
// Width of the strip at a section's right edge that holds the filter triangle. filterButtonRect,
// drawSection, captionWidth, sectionSizeFromContents and bestFitWidth all reserve this same room.
constexpr int kFilterButtonWidth = 14;
constexpr int kCaptionMargin = 3;  // either side of the caption
constexpr int kSortMarkHeight = 5;  // above the caption when the column is sorted

// Lines a caption takes when wrapped at spaces into `width`.
int wrappedLines(const QFontMetrics &fm, const QStringList &words, int width)
{
    // Greedy wrap: a line keeps taking words while the joined text fits. A word wider than `width`
    // still gets a line to itself and is never split. Example: three 20 px words with a 5 px space
    // at width 45 give "w1 w2" (45 px) and then "w3", so 2 lines.
    int lines = 1;
    QString line;
    for (const QString &w : words) {
        const QString longer = line.isEmpty() ? w : line + u' ' + w;
        // The first word of a line is taken even when it alone is wider than `width`. This keeps
        // the loop from counting empty lines.
        if (line.isEmpty() || fm.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            ++lines;
            line = w;
        }
    }
    return lines;
}

// Whether a picture copied through `painter` gives the pixels drawing would:
// onto the device at whole pixels, nothing blended in between.
bool copiesExactly(const QPainter *painter)
{
    // A cached picture can stand in for direct drawing only when nothing resamples or blends it.
    // That needs a device pixel ratio of 1, a transform that is at most a translation by whole
    // pixels, full opacity and plain SourceOver composition.
    const QTransform &t = painter->worldTransform();
    const QPaintDevice *device = painter->device();
    return device && device->devicePixelRatio() == 1 && t.type() <= QTransform::TxTranslate && t.dx() == qRound(t.dx())
        && t.dy() == qRound(t.dy()) && painter->opacity() == 1.0
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
}

// A clear picture of `size` for `device`: the fonts drawn into it take that
// device's size.
QImage clearPicture(QSize size, const QPaintDevice *device)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Logical DPI is converted to dots per metre (0.0254 m per inch). Fonts given in points then
    // come out at the same pixel size in the picture as on the target device.
    image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    // The picture starts fully transparent, so any pixel left undrawn shows the destination
    // beneath when the picture is copied with SourceOver.
    image.fill(Qt::transparent);
    return image;
}
}  // namespace

// ---------------------------------------------------------------------------
// Header

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Clickable sections emit sectionClicked, which GridView turns into sorting. The custom
    // context menu policy routes right clicks to GridView::showHeaderMenu.
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void GridHeader::setFilterButtons(bool on)
{
    // A repaint is needed because the flag changes both the caption's room and whether a triangle
    // is drawn.
    m_filterButtons = on;
    viewport()->update();
}

QRect GridHeader::filterButtonRect(int logicalIndex) const
{
    // Coordinates are in the header viewport, the same space that mousePressEvent tests against.
    const int x = sectionViewportPosition(logicalIndex);
    const int w = sectionSize(logicalIndex);
    // A section narrower than the button plus 4 px gets no button. Example: width 17 < 18 gives an
    // empty rect, so a click there sorts instead, and drawSection draws no triangle under the same
    // threshold.
    if (w < kFilterButtonWidth + 4)
        return {};
    // The button sits 2 px in from the section's right edge and spans the full header height.
    // drawSection draws the triangle in this same rect.
    return QRect(x + w - kFilterButtonWidth - 2, 0, kFilterButtonWidth, height());
}

// Gives the narrowest width at which the caption wraps into no more lines than the header's height
// holds, plus margins and filter button. applyWidthRule uses it as each shown column's weight.
int GridHeader::captionWidth(int logicalIndex) const
{
    // With no model, or an empty caption, there are no words, and the width is 0.
    const QString caption = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const QStringList words = caption.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return 0;
    const QFontMetrics fm(font());
    // A header that is not given a height is one line high.
    const int height = maximumHeight() == minimumHeight() ? minimumHeight() : sizeHint().height();
    // Lines that fit are the height, less 2 px and the sort mark, divided by line spacing, and at
    // least 1. Example: height 40 and spacing 16 give (40 - 2 - 5) / 16 = 2 lines.
    const int lines = std::max(1, (height - 2 - kSortMarkHeight) / std::max(1, fm.lineSpacing()));
    // The text width is the widest word, or the width of a run of words that
    // brings the caption within the lines the header holds.
    int text = 0;
    // Words are never broken, so the widest single word is the smallest width that can work.
    for (const QString &w : words)
        text = std::max(text, fm.horizontalAdvance(w));
    // Collects the width of each run of two or more consecutive words. These are the only widths
    // at which a wrap point can change. There are n(n-1)/2 runs for n words.
    QList<int> runs;
    for (int i = 0; i < words.size(); ++i)
        for (int j = i + 1; j < words.size(); ++j)
            runs << fm.horizontalAdvance(words.mid(i, j - i + 1).join(u' '));
    // Runs are tried in ascending order, so the first width that brings the caption within the
    // allowed lines is the smallest one.
    std::sort(runs.begin(), runs.end());
    for (int r : runs) {
        // The fit is checked before widening to run r. Example: words of 30 px with a 5 px space,
        // 3 words, 2 lines: at 30 px it takes 3 lines; the first run widens to 65 px; at 65 px it
        // is "w1 w2" plus "w3", 2 lines, and the loop stops at 65.
        if (wrappedLines(fm, words, text) <= lines)
            break;
        text = std::max(text, r);
    }
    // Adds both caption margins, the button strip when filter buttons are on, and one more pixel.
    return text + 2 * kCaptionMargin + (m_filterButtons ? kFilterButtonWidth : 0) + 1;
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    // Qt's own contents size is widened by the button strip, so resizing a section to its contents
    // leaves the caption clear of the triangle.
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (m_filterButtons)
        s.rwidth() += kFilterButtonWidth + 2;
    return s;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // Drawn here rather than by the style so that captions wrap onto a
    // second line and leave room for the filter button.
    QStyleOptionHeader opt;
    // The header's own state (font, palette, direction) seeds the option; the per-section fields
    // are then set by hand.
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.orientation = Qt::Horizontal;
    if (isEnabled())
        opt.state |= QStyle::State_Enabled;
    if (window()->isActiveWindow())
        opt.state |= QStyle::State_Active;
    // Ascending order maps to SortDown, as QHeaderView's own paintSection maps it.
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    opt.sortIndicator = !sorted ? QStyleOptionHeader::None
        : sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                      : QStyleOptionHeader::SortUp;
    // Position comes from the visual index, so a section moved by the user gets the first, middle
    // or last look of where it now stands.
    const int visual = visualIndex(logicalIndex);
    opt.position = count() == 1 ? QStyleOptionHeader::OnlyOneSection
        : visual == 0 ? QStyleOptionHeader::Beginning
        : visual == count() - 1 ? QStyleOptionHeader::End
                                 : QStyleOptionHeader::Middle;
    const QString caption = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const auto *gm = qobject_cast<const GridModel *>(model());
    // Only a GridModel has filters; with any other model no section shows as filtered.
    const bool filtered = gm && gm->filter(logicalIndex).has_value();

    // A section looks the same until its caption, width, sort mark or filter
    // changes, yet the whole header is painted again with every reload of the
    // rows: the sections are kept as pictures and copied. Only where a copy
    // gives the same pixels: whole pixels, nothing blended in between.
    if (!copiesExactly(painter)) {
        drawSection(painter, opt, caption, filtered);
        return;
    }
    // The key holds everything that changes a section's pixels here. Font, palette, style and
    // enabled state are not in it; changeEvent empties the cache when they change.
    const SectionKey key{rect.size(), painter->device()->logicalDpiY(), int(opt.state), int(opt.sortIndicator),
                         int(opt.position), filtered, caption};
    auto it = m_sections.constFind(key);
    if (it == m_sections.constEnd()) {
        // Past 200 pictures the whole cache is dropped, not just one entry; resized columns leave
        // pictures of every old width behind.
        if (m_sections.size() > 200)
            m_sections.clear();
        QImage resim = clearPicture(rect.size(), painter->device());
        {
            // The painter is scoped so it ends before the picture is stored; an image must not be
            // used while a painter is still open on it.
            QPainter p(&resim);
            QStyleOptionHeader o = opt;
            // The section is drawn at the picture's origin, so it can later be placed anywhere
            // with a plain copy.
            o.rect = QRect(QPoint(0, 0), rect.size());
            drawSection(&p, o, caption, filtered);
        }
        it = m_sections.insert(key, resim);
    }
    // A plain top-left copy is enough because copiesExactly allowed only a whole-pixel
    // translation.
    painter->drawImage(rect.topLeft(), *it);
}

void GridHeader::drawSection(QPainter *painter, const QStyleOptionHeader &opt, const QString &caption,
                             bool filtered) const
{
    // Shared by the direct path and the picture path: everything is placed from opt.rect, so the
    // same code serves either origin.
    const QRect rect = opt.rect;
    const bool sorted = opt.sortIndicator != QStyleOptionHeader::None;
    // Pen, font, brush and antialiasing are changed below; save/restore keeps them from leaking
    // into the next section or the caller.
    painter->save();
    // The style draws only the section's background and frame here; the caption, sort mark and
    // triangle are drawn below by this code.
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    // The caption gets the caption margin on both sides and 1 px at top and bottom.
    QRect textRect = rect.adjusted(kCaptionMargin, 1, -kCaptionMargin, -1);
    // Same width threshold as filterButtonRect, so the triangle is drawn exactly where a click
    // opens the filter menu.
    const bool button = m_filterButtons && rect.width() >= kFilterButtonWidth + 4;
    if (button)
        textRect.setRight(textRect.right() - kFilterButtonWidth);
    if (sorted) {
        // The sort mark sits at the top centre, above the caption.
        QStyleOptionHeader arrow = opt;
        // The 9×6 arrow sits 1 px below the top, centred. The caption moves down by
        // kSortMarkHeight so the two do not overlap.
        arrow.rect = QRect(rect.center().x() - 4, rect.top() + 1, 9, 6);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
        textRect.setTop(textRect.top() + kSortMarkHeight);
    }
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->setFont(font());
    // Captions and widths rarely change: each is laid out once, not on every
    // paint of the header.
    if (!(font() == m_captionFont) || m_captions.size() > 2000) {
        m_captions.clear();
        m_captionFont = font();
    }
    // The separator keeps the width and caption from running together. Example: width 12 with
    // caption "3" and width 123 with an empty caption would otherwise make the same key.
    const QString key = QString::number(textRect.width()) + u'\x1f' + caption;
    auto it = m_captions.find(key);
    if (it == m_captions.end()) {
        const QFontMetrics fm(font());
        bool fits = true;
        // The caption may wrap only if each word fits the text width by itself; one overlong word
        // makes the whole caption a single cut line.
        for (const QString &word : caption.split(u' ', Qt::SkipEmptyParts))
            fits = fits && fm.horizontalAdvance(word) <= textRect.width();
        // A word longer than the column cannot wrap: it is cut with an ellipsis.
        QStaticText t(fits ? caption : fm.elidedText(caption, Qt::ElideRight, textRect.width()));
        t.setTextFormat(Qt::PlainText);
        QTextOption o(Qt::AlignHCenter);
        // Cut text gets NoWrap so the ellipsis line stays one line. Fitting text wraps at words
        // within textRect's width.
        o.setWrapMode(fits ? QTextOption::WordWrap : QTextOption::NoWrap);
        t.setTextOption(o);
        t.setTextWidth(textRect.width());
        // Prepared for an identity transform and the header font, so later drawStaticText calls
        // reuse the layout.
        t.prepare(QTransform(), font());
        it = m_captions.insert(key, t);
    }
    // Centred vertically, with half the spare height rounded up. Example: a 38 px text rect and a
    // 32 px caption start 3 px down.
    painter->drawStaticText(QPointF(textRect.left(), textRect.top() + qCeil((textRect.height() - it->size().height()) / 2)), *it);

    if (button) {
        // Same rect as filterButtonRect, expressed in the section's own coordinates.
        const QRect r(rect.right() - kFilterButtonWidth - 1, rect.top(), kFilterButtonWidth, rect.height());
        painter->setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(r).center();
        QPolygonF tri;
        tri << QPointF(c.x() - 4, c.y() - 2) << QPointF(c.x() + 4, c.y() - 2) << QPointF(c.x(), c.y() + 3);
        painter->setPen(Qt::NoPen);
        // A filtered column's triangle uses a fixed colour; an unfiltered one uses the palette's
        // Mid colour.
        painter->setBrush(filtered ? QColor(0x1f, 0x5f, 0xbf) : palette().color(QPalette::Mid));
        painter->drawPolygon(tri);
    }
    painter->restore();
}

void GridHeader::changeEvent(QEvent *e)
{
    // A new skin, palette or font draws every section anew.
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange
        || e->type() == QEvent::EnabledChange)
        m_sections.clear();
    // Cleared before the base handler runs, so any repaint it triggers already draws fresh
    // sections.
    QHeaderView::changeEvent(e);
}

void GridHeader::mousePressEvent(QMouseEvent *e)
{
    // A left click inside a button is consumed before QHeaderView sees it. It therefore neither
    // sorts nor starts a section press or drag.
    if (m_filterButtons && e->button() == Qt::LeftButton) {
        const int logical = logicalIndexAt(e->position().toPoint());
        // logicalIndexAt gives -1 outside every section; the rect test also fails for sections too
        // narrow to have a button.
        if (logical >= 0 && filterButtonRect(logical).contains(e->position().toPoint())) {
            emit filterButtonClicked(logical);
            return;  // not a sort click
        }
    }
    QHeaderView::mousePressEvent(e);
}

// ---------------------------------------------------------------------------
// Cell painting

namespace {

// A laid out text: one line (width 0), or wrapped into a width with an alignment.
struct LineKey {
    QString text;
    int width = 0;
    int align = 0;
    // Width and alignment are compared before the text, the cheaper test first.
    bool operator==(const LineKey &o) const { return width == o.width && align == o.align && text == o.text; }
};

// Hashes the same three fields that operator== compares, as QHash requires.
size_t qHash(const LineKey &k, size_t seed = 0) noexcept { return qHashMulti(seed, k.text, k.width, k.align); }

// One look of a check mark.
struct CheckKey {
    QSize size;
    int state = 0;
    // The palette's cache key tells palettes apart without comparing their colours.
    qint64 palette = 0;
    // Different styles draw different check marks, so the style pointer is part of the look.
    const QStyle *style = nullptr;
    // Defaulted equality compares all four members, matching the hash below.
    bool operator==(const CheckKey &) const = default;
};
size_t qHash(const CheckKey &k, size_t seed = 0) noexcept
{
    return qHashMulti(seed, k.size.width(), k.size.height(), k.state, k.palette, quintptr(k.style));
}

// A laid out text, and once it has been painted twice pictures of it in up
// to two colours (a text in the selected row and in the others, as "1,00"
// in every row of a basket): copying a picture costs a fraction of drawing
// the glyphs again and gives their pixels (at most one step of rounding
// apart on the edge of a glyph, where the window's format blends
// differently).
struct Line {
    // A picture of the text in one colour at one DPI. A null image marks an empty slot.
    struct Sprite {
        QColor color;
        int dpi = 0;
        QImage image;
    };
    QStaticText text;
    // Counts the paints that found no matching sprite. The first such paint draws glyphs only, and
    // pictures start with the second.
    int painted = 0;
    Sprite sprites[2];
    int lastSprite = 0;  // the one painted last; a third colour replaces the other
};

class GridDelegate : public QStyledItemDelegate {
public:
    // m_focusRect points at GridView::m_focusRect, so setFocusRectVisible takes effect at the next
    // paint without telling the delegate.
    GridDelegate(GridModel *model, bool *focusRect, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model), m_focusRect(focusRect)
    {
    }

    // What holds for every cell of one paint of the table is looked up once
    // for it; outside a paint (grabs, drag images) each cell looks again.
    void beginPaint(const QWidget *table)
    {
        // m_painting makes paint and paintOneLine use the values cached here instead of asking the
        // style and the style sheets per cell.
        m_painting = true;
        // The style sheets over the table change rarely; each change (and a
        // new parent) forgets what was found in them.
        if (!m_itemRulesKnown) {
            // Scanning the style sheets happens once until forgetItemRules. GridTable::event calls
            // that on style and parent changes.
            m_itemRulesFound = itemRulesMayApply(table);
            m_itemRulesKnown = true;
        }
        m_itemRules = m_itemRulesFound;
        // The text margin is recomputed for each paint from the table's current style, so a style
        // change needs no extra notice.
        m_textMargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    }
    void endPaint() { m_painting = false; }
    void forgetItemRules()
    {
        // Check pictures are dropped too: a new style sheet can change a check mark while the
        // style pointer in its key stays the same.
        m_itemRulesKnown = false;
        m_checks.clear();
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        // The focus frame is removed from the state unless the view asked for it; paintOneLine
        // then has no focus to refuse.
        if (!*m_focusRect)
            opt.state &= ~QStyle::State_HasFocus;
        const CellKind kind = m_model->column(index.column()).kind;
        if (kind == CellKind::Label || kind == CellKind::Memo) {
            // paintOneLine returns false whenever the cell needs wrapping, cutting or a focus
            // frame; the style then paints it in full.
            if (!paintOneLine(painter, opt, index))
                QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        // Icons, pictures and check boxes are drawn centred and without text.
        initStyleOption(&opt, index);
        // Text, icon, check indicator and decoration are stripped, so the style's item drawing
        // below paints only background and selection.
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        // With nothing but the cell's state to show, the background is drawn
        // here as for a plain text cell: through the style it cost as much as
        // the check mark or picture on it.
        const bool itemRules = m_painting ? m_itemRules : itemRulesMayApply(w);
        // With no item rules, no brush and no focus, a selected cell gets a highlight fill and an
        // unselected one nothing, because the view already painted its base.
        if (!itemRules && opt.backgroundBrush.style() == Qt::NoBrush && !(opt.state & QStyle::State_HasFocus)) {
            if (opt.state & QStyle::State_Selected)
                painter->fillRect(opt.rect, opt.palette.brush(colorGroup(opt.state), QPalette::Highlight));
        } else {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        }
        // The content is inset 1 px on each side, keeping it off the grid lines that
        // paintGridLines draws on the cell's right and bottom pixels.
        const QRect cell = option.rect.adjusted(1, 1, -1, -1);
        if (kind == CellKind::CheckBox) {
            QStyleOptionViewItem box = option;
            // The check mark is a square of the style's indicator width, centred in the inset
            // cell.
            const int ind = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, w);
            box.rect = QRect(cell.center().x() - ind / 2, cell.center().y() - ind / 2, ind, ind);
            // Focus is left out of the mark's state; its on/off comes from CheckStateRole, and a
            // non-checkable cell is drawn disabled.
            box.state = option.state & ~QStyle::State_HasFocus;
            const int st = index.data(Qt::CheckStateRole).toInt();
            box.state |= st == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            if (!(index.flags() & Qt::ItemIsUserCheckable))
                box.state &= ~QStyle::State_Enabled;
            paintCheck(painter, style, box, w);
            return;
        }
        // A null pixmap, as for an empty picture or icon cell, leaves only the background.
        const QPixmap pm = index.data(Qt::DecorationRole).value<QPixmap>();
        if (pm.isNull())
            return;
        // Device-independent size keeps a high-DPI pixmap at its logical size. It is scaled down
        // to the cell with its aspect ratio kept, and never scaled up.
        QSizeF size = pm.deviceIndependentSize();
        if (size.width() > cell.width() || size.height() > cell.height())
            size.scale(cell.size(), Qt::KeepAspectRatio);
        const QRectF target(QPointF(cell.center().x() - size.width() / 2.0 + 0.5,
                                    cell.center().y() - size.height() / 2.0 + 0.5),
                            size);
        painter->save();
        // Smooth transform applies when the pixmap was scaled or lands on a fractional position.
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(target, pm, QRectF(pm.rect()));
        painter->restore();
    }

    static QPalette::ColorGroup colorGroup(QStyle::State state)
    {
        // Disabled wins over inactive; only an enabled cell in an active window uses the Normal
        // group.
        return !(state & QStyle::State_Enabled) ? QPalette::Disabled
            : !(state & QStyle::State_Active)   ? QPalette::Inactive
                                                : QPalette::Normal;
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Only checkable cells are handled; others return false so the view's own mouse and key
        // handling goes on.
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            return false;
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            // A toggle is a left release inside the cell; the press itself goes on to the view, so
            // clicking still selects the row.
            toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        }
        if (!toggle)
            return false;
        const int st = index.data(Qt::CheckStateRole).toInt();
        // Asks for the opposite state through setData with CheckStateRole; its result tells the
        // view whether the event was used.
        return model->setData(index, st == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    // Most cells hold one short line (codes, amounts, dates). The style lays
    // out every cell's text two or three times to find where it wraps and
    // whether it must be cut; a line that fits needs none of that and is
    // drawn from glyphs laid out once per text. Anything else (wrapping,
    // cutting, icons, check marks, a focus frame) takes the style's path.
    bool paintOneLine(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        // A focused cell needs the style's focus frame, so it takes the style's path.
        if (option.state & QStyle::State_HasFocus)
            return false;
        // A text cell has nothing but its text and where it sits: those two
        // are read instead of every role the style option could take.
        QStyleOptionViewItem opt = option;
        opt.index = index;
        // Alignment comes from the model's column and the brush is cleared: the only roles read
        // here are display text and alignment.
        opt.displayAlignment = m_model->textAlignment(index.column());
        opt.backgroundBrush = QBrush();
        opt.styleObject = nullptr;
        // Display text goes through the delegate's displayText, which formats with the cell's
        // locale; an invalid value leaves the text empty.
        if (const QVariant value = m_model->data(index, Qt::DisplayRole); value.isValid()) {
            opt.features |= QStyleOptionViewItem::HasDisplay;
            opt.text = displayText(value, opt.locale);
        }
        // Text with line breaks always goes to the style, which lays out several lines.
        if (opt.text.contains(u'\n'))
            return false;
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        // Outside a paint the margin is computed for each cell as beginPaint computes it once.
        const int margin = m_painting ? m_textMargin : style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        Line *line = nullptr;
        bool block = false;
        if (!opt.text.isEmpty()) {
            // Width 0 lays the text out as one unwrapped line; its width decides whether the cell
            // needs anything more.
            line = laidOut(opt.text, opt.font, 0, Qt::AlignLeft);
            const bool fits = line->text.size().width() <= textRect.width();
            // Wrapped at word boundaries as the style does; a text that
            // still does not fit is cut by the style.
            if (!fits && !(opt.features & QStyleOptionViewItem::WrapText))
                return false;
            const Qt::Alignment h = opt.displayAlignment & Qt::AlignHorizontal_Mask;
            // Right or centred text, and text that must wrap, are laid out as a block across the
            // text rect's width, so alignment happens inside the layout.
            if (!fits || (h && h != Qt::AlignLeft && h != Qt::AlignLeading)) {
                // Laid out across the text's width, which places the lines
                // (to the right, in the middle) to the pixel as the style does.
                line = laidOut(opt.text, opt.font, textRect.width(), h);
                // A block wider or taller than the cell would need cutting, which is left to the
                // style.
                if (line->text.size().width() > textRect.width() || line->text.size().height() > textRect.height())
                    return false;
                block = true;
            }
        }
        // An unselected cell without a background of its own shows the
        // table's base, which the view has painted already; a style sheet
        // rule for items may still give it one.
        const bool itemRules = m_painting ? m_itemRules : itemRulesMayApply(w);
        // The brush was cleared above, so `plain` depends only on whether style sheet item rules
        // may apply.
        const bool plain = opt.backgroundBrush.style() == Qt::NoBrush && !itemRules;
        const QPalette::ColorGroup group = colorGroup(opt.state);
        if (plain && (opt.state & QStyle::State_Selected)) {
            // The style fills a selected cell with the highlight; without
            // rules of its own the style sheet's style only looks for them
            // first, at a cost as large as the fill.
            painter->fillRect(opt.rect, opt.palette.brush(group, QPalette::Highlight));
        } else if (!plain) {
            // With item rules the style draws the item panel, so the rules' background, border and
            // selection look take effect.
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
        }
        // An empty text leaves a cell with background only.
        if (!line)
            return true;
        // A block spans the full text rect width; a single line uses its measured size rounded up
        // to whole pixels.
        const QSize size(block ? textRect.width() : qCeil(line->text.size().width()), qCeil(line->text.size().height()));
        // Placed by the column's alignment and the layout direction; vertical alignment applies to
        // both cases.
        const QRect at = QStyle::alignedRect(opt.direction, opt.displayAlignment, size, textRect);
        // Pen and font are kept and put back by hand, which costs less than save/restore on the
        // path that needs no clip.
        const QPen pen = painter->pen();
        const QFont font = painter->font();
        // Text that lies inside the cell needs no clip, which costs the
        // glyph drawing as much again.
        const bool clip = !textRect.contains(QRect(at.topLeft(), size));
        const QColor color = opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                           : QPalette::Text);
        // A picture copy is tried only when the text needs no clip. If paintCopy declines, the
        // glyphs are drawn below.
        if (!clip && paintCopy(painter, *line, opt.font, color, at.topLeft()))
            return true;
        if (clip) {
            // Clipping changes painter state beyond pen and font, so that path uses full
            // save/restore.
            painter->save();
            painter->setClipRect(opt.rect);
        }
        painter->setFont(opt.font);
        painter->setPen(color);
        painter->drawStaticText(at.topLeft(), line->text);
        if (clip) {
            painter->restore();
        } else {
            painter->setPen(pen);
            painter->setFont(font);
        }
        return true;
    }

    // Whether a style sheet the table is under has an `::item` rule whose
    // selector could be the table's (a menu's items are not).
    static bool itemRulesMayApply(const QWidget *table)
    {
        // With no widget to check, rules are assumed to apply, which sends cells down the style's
        // path.
        if (!table)
            return true;
        QStringList sheets;
        // The table's own sheet, each ancestor's and the application's are gathered; any of them
        // may hold an item rule.
        for (const QWidget *w = table; w; w = w->parentWidget())
            if (!w->styleSheet().isEmpty())
                sheets << w->styleSheet();
        if (qApp && !qApp->styleSheet().isEmpty())
            sheets << qApp->styleSheet();
        for (const QString &sheet : std::as_const(sheets)) {
            // Each "::item" occurrence is examined in turn; the search resumes six characters on,
            // past the match.
            for (qsizetype at = sheet.indexOf(u"::item", 0, Qt::CaseInsensitive); at >= 0;
                 at = sheet.indexOf(u"::item", at + 6, Qt::CaseInsensitive)) {
                qsizetype start = at;
                // Walks back over characters that can appear in a selector (names, ids, classes,
                // attribute tests, pseudo-states) to find where this selector starts.
                while (start > 0) {
                    const QChar c = sheet.at(start - 1);
                    if (!(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'#' || c == u'.' || c == u'*'
                          || c == u'[' || c == u']' || c == u'=' || c == u'"' || c == u'\'' || c == u':'))
                        break;
                    --start;
                }
                QString type = sheet.mid(start, at - start);
                // Cuts the selector at its first '#', '.', '[' or ':', leaving only the type name.
                // Example: "QTableView#grid::item" gives "QTableView", and "QMenu::item" gives
                // "QMenu".
                type.truncate(std::min({type.indexOf(u'#') < 0 ? type.size() : type.indexOf(u'#'),
                                        type.indexOf(u'.') < 0 ? type.size() : type.indexOf(u'.'),
                                        type.indexOf(u'[') < 0 ? type.size() : type.indexOf(u'['),
                                        type.indexOf(u':') < 0 ? type.size() : type.indexOf(u':')}));
                // No type, or "*", matches any widget. Example: ".x::item" is cut to an empty type
                // and counts as applying.
                if (type.isEmpty() || type == u"*")
                    return true;
                // Matches against each class in the table's meta-object chain, with a namespaced
                // class's "::" written as "--" as style sheets spell it. A rule on a base class
                // such as QAbstractItemView therefore applies.
                for (const QMetaObject *m = table->metaObject(); m; m = m->superClass())
                    if (type.compare(QString::fromLatin1(m->className()).replace(QStringLiteral("::"), QStringLiteral("--")),
                                     Qt::CaseInsensitive) == 0)
                        return true;
            }
        }
        // No item rule can reach the table, so the plain fills in paint and paintOneLine match
        // what the style would give.
        return false;
    }

    // One line (width 0), or wrapped into `width` with its lines aligned.
    Line *laidOut(const QString &text, const QFont &font, int width, Qt::Alignment align) const
    {
        // A screenful of cells is a few hundred texts; scrolling through a
        // long list starts the cache over rather than letting it grow.
        if (!(font == m_linesFont) || m_lines.size() > 4096) {
            // Sprites belong to the cleared lines, so the byte count starts over with them.
            m_lines.clear();
            m_spriteBytes = 0;
            m_linesFont = font;
        }
        const LineKey key{text, width, int(align)};
        auto it = m_lines.find(key);
        if (it == m_lines.end()) {
            QStaticText t(text);
            t.setTextFormat(Qt::PlainText);
            // Width 0 means one line with default options; otherwise the text wraps at words
            // within `width` and its lines take `align`.
            if (width) {
                QTextOption o(align);
                o.setWrapMode(QTextOption::WordWrap);
                t.setTextOption(o);
                t.setTextWidth(width);
            }
            t.prepare(QTransform(), font);
            // A new entry has no sprites and a paint count of 0.
            it = m_lines.insert(key, Line{t});
        }
        // The pointer lives in the hash and holds only until the next insert. paintOneLine lays
        // out a second time only after it is done with the first pointer.
        return &*it;
    }

    // A column of check marks repeats a few looks, each drawn by the style
    // with antialiased curves: each look is drawn once and copied, where
    // the copy gives the same pixels.
    void paintCheck(QPainter *painter, QStyle *style, const QStyleOptionViewItem &box, const QWidget *w) const
    {
        // When a copy would be resampled or blended, the style draws the mark directly each time.
        if (!copiesExactly(painter)) {
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
            return;
        }
        const CheckKey key{box.rect.size(), int(box.state), box.palette.cacheKey(), style};
        auto it = m_checks.constFind(key);
        if (it == m_checks.constEnd()) {
            // Past 64 looks the whole cache is dropped.
            if (m_checks.size() > 64)
                m_checks.clear();
            QImage image = clearPicture(box.rect.size(), painter->device());
            {
                QPainter p(&image);
                QStyleOptionViewItem o = box;
                o.rect = QRect(QPoint(0, 0), box.rect.size());
                // Drawn at the picture's origin, with the same option and widget the style would
                // get.
                style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &o, &p, w);
            }
            it = m_checks.insert(key, image);
        }
        painter->drawImage(box.rect.topLeft(), *it);
    }

    // Paints `line` from its picture where that gives the glyphs' pixels:
    // onto the device at whole pixels, nothing blended in between. A
    // text is drawn from its glyphs the first time (a list scrolled through
    // once pays nothing more); the picture is made when it is painted again.
    bool paintCopy(QPainter *painter, Line &line, const QFont &font, const QColor &color, QPoint at) const
    {
        static constexpr int kPad = 3;  // room for glyphs reaching past their advance
        // 8 << 20 bytes, 8 MiB, caps the memory of all sprites. Past it, texts are drawn as glyphs
        // until laidOut starts its cache over.
        static constexpr qsizetype kSpriteBudget = 8 << 20;
        if (!copiesExactly(painter))
            return false;
        const QPaintDevice *device = painter->device();
        const int dpi = device->logicalDpiY();
        // Looks for a sprite made for this exact colour and DPI; slot 2 means none matches.
        int slot = 0;
        while (slot < 2 && (line.sprites[slot].image.isNull() || line.sprites[slot].color != color
                            || line.sprites[slot].dpi != dpi))
            ++slot;
        if (slot == 2) {
            // The first miss returns false so the glyphs are drawn; a list scrolled through once
            // never makes sprites.
            if (line.painted++ == 0 || m_spriteBytes > kSpriteBudget)
                return false;
            // An empty first slot is filled first; otherwise the slot not painted last is
            // replaced. Example: with sprites in two colours and slot 1 painted last, a third
            // colour replaces slot 0.
            slot = line.sprites[0].image.isNull() ? 0 : 1 - line.lastSprite;
            Line::Sprite &old = line.sprites[slot];
            const QSizeF size = line.text.size();
            // The picture is the text size rounded up plus kPad on every side. Example: 37.4×15.2
            // gives 44×22.
            QImage sprite = clearPicture(QSize(qCeil(size.width()) + 2 * kPad, qCeil(size.height()) + 2 * kPad), device);
            {
                QPainter p(&sprite);
                p.setFont(font);
                p.setPen(color);
                p.drawStaticText(QPointF(kPad, kPad), line.text);
            }
            // The budget counts the new picture and gives back the bytes of the one it replaces.
            m_spriteBytes += sprite.sizeInBytes() - old.image.sizeInBytes();
            old = {color, dpi, std::move(sprite)};
        }
        line.lastSprite = slot;
        // Offset by kPad so the glyphs land where drawStaticText would have put them.
        painter->drawImage(at - QPoint(kPad, kPad), line.sprites[slot].image);
        return true;
    }

    GridModel *m_model;
    bool *m_focusRect;
    // One laid-out text per text, width and alignment, all in m_linesFont; dropped on a font
    // change or past 4096 entries.
    mutable QHash<LineKey, Line> m_lines;
    mutable qsizetype m_spriteBytes = 0;
    mutable QHash<CheckKey, QImage> m_checks;
    mutable QFont m_linesFont;
    bool m_painting = false;
    bool m_itemRules = true;
    bool m_itemRulesKnown = false;
    // Result of the last style-sheet scan, valid while m_itemRulesKnown is true; beginPaint copies
    // it into m_itemRules.
    bool m_itemRulesFound = true;
    int m_textMargin = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Footer

class GridFooter : public QWidget {
public:
    // A child of the view; GridView's layout puts it under the table.
    GridFooter(GridView *view) : QWidget(view), m_view(view)
    {
        setAutoFillBackground(true);
        updateHeight();
    }

    // Font height plus 10 px of room for the boxes around the sums.
    void updateHeight() { setFixedHeight(fontMetrics().height() + 10); }

protected:
    void changeEvent(QEvent *e) override
    {
        // A new font changes the text height, so the fixed height follows it.
        if (e->type() == QEvent::FontChange)
            updateHeight();
        QWidget::changeEvent(e);
    }

    void paintEvent(QPaintEvent *) override
    {
        // Lines and frames are filled as rectangles and the sums' texts laid
        // out once each: stroked and laid out on every paint, this strip cost
        // as much as the rows above it.
        QPainter p(this);
        const QColor mid = palette().color(QPalette::Mid);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.fillRect(QRect(0, 0, width(), 1), mid);
        const GridTable *t = m_view->table();
        const GridHeader *h = m_view->header();
        const FooterSummary &s = m_view->summary();
        // Section positions are relative to the table's viewport; the table's frame and a shown
        // row indicator are added so boxes line up under their columns.
        const int offset = t->frameWidth() + (t->verticalHeader()->isVisible() ? t->verticalHeader()->width() : 0);
        // Texts laid out for an old font are dropped, as are all of them past 200 entries.
        if (!(font() == m_textsFont) || m_texts.size() > 200) {
            m_texts.clear();
            m_textsFont = font();
        }
        p.setPen(palette().color(QPalette::WindowText));
        // Columns are walked by model index, which is the header's logical index; hidden sections
        // get no box.
        for (int c = 0; c < m_view->columns().size(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            QStringList texts;
            // Gathers every summary whose column name matches this column's field, ignoring case,
            // as footerText does.
            for (int i = 0; i < s.count(); ++i)
                if (s.items()[i].column.compare(m_view->columns()[c].field, Qt::CaseInsensitive) == 0)
                    texts << s.text(i);
            if (texts.isEmpty())
                continue;
            const QRect cell(offset + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
            const QRect box = cell.adjusted(3, 3, -3, -3);
            // A box narrower or lower than 2 px would leave no inside and is skipped.
            if (box.width() < 2 || box.height() < 2)
                continue;
            // The outline a one-pixel pen gives the box: its size plus one.
            p.fillRect(QRect(box.left(), box.top(), box.width() + 1, 1), mid);
            p.fillRect(QRect(box.left(), box.bottom() + 1, box.width() + 1, 1), mid);
            p.fillRect(QRect(box.left(), box.top(), 1, box.height() + 1), mid);
            // The right edge also covers the corner pixel at the bottom.
            p.fillRect(QRect(box.right() + 1, box.top(), 1, box.height() + 2), mid);
            const QRect textRect = box.adjusted(3, 0, -3, 0);
            const QString text = texts.join(u' ');
            // operator[] inserts an empty entry for a new text; the empty check below fills and
            // prepares it once.
            QStaticText &st = m_texts[text];
            if (st.text().isEmpty() && !text.isEmpty()) {
                st.setText(text);
                st.setTextFormat(Qt::PlainText);
                st.prepare(QTransform(), font());
            }
            const Qt::Alignment a = m_view->columns()[c].alignment & Qt::AlignHorizontal_Mask;
            const QSizeF size = st.size();
            if (size.width() > textRect.width()) {
                // Too wide for its column: cut as before.
                p.drawText(textRect, int(a ? a : Qt::AlignLeft) | Qt::AlignVCenter, text);
                continue;
            }
            // Horizontal placement follows the column's alignment. Example: a text rect from 10 to
            // 89 and a 30 px text give x = 60 when right aligned.
            const qreal x = (a & Qt::AlignRight) ? textRect.right() + 1 - size.width()
                : (a & Qt::AlignHCenter)         ? textRect.left() + (textRect.width() - size.width()) / 2
                                                 : textRect.left();
            // Rounded to whole pixels so the prepared glyphs are drawn as laid out.
            p.drawStaticText(QPointF(qRound(x), textRect.top() + qRound((textRect.height() - size.height()) / 2)), st);
        }
    }

private:
    GridView *m_view;
    QHash<QString, QStaticText> m_texts;
    QFont m_textsFont;
};

// ---------------------------------------------------------------------------
// Table

GridTable::GridTable(GridView *owner) : QTableView(owner), m_owner(owner)
{
    // The view keeps the grid's room between cells; paintGridLines draws it.
    setGridStyle(Qt::NoPen);
}

bool GridTable::event(QEvent *e)
{
    // A new style or new ancestors can bring different style sheets, so the delegate scans them
    // again at its next paint.
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::ParentChange)
        if (auto *delegate = dynamic_cast<GridDelegate *>(itemDelegate()))
            delegate->forgetItemRules();
    return QTableView::event(e);
}

// The delegate's per-paint lookups are valid only between beginPaint and endPaint, which bracket
// the view's own cell painting.
void GridTable::paintEvent(QPaintEvent *e)
{
    auto *delegate = dynamic_cast<GridDelegate *>(itemDelegate());
    if (delegate)
        delegate->beginPaint(this);
    QTableView::paintEvent(e);
    if (delegate)
        delegate->endPaint();
    // Grid lines go over the cells, after them, since the view itself draws none with its grid pen
    // set to NoPen.
    if (showGrid())
        paintGridLines(e->region());
}

// The view draws its grid a pixel at a time; the same lines filled as
// rectangles cost a small part of that.
void GridTable::paintGridLines(const QRegion &region)
{
    const QHeaderView *vh = verticalHeader();
    const QHeaderView *hh = horizontalHeader();
    // Without rows, columns or a model there is nothing to rule.
    if (hh->count() == 0 || vh->count() == 0 || !model())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Colour and the left/top-line hint come from the style, as QTableView takes them.
    const QColor color = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool leftTop = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const bool rtl = isRightToLeft();
    // lastX and lastY are the last content pixels in viewport coordinates; dirty rects are clipped
    // there so lines stop at the last row and column.
    const int lastX = hh->length() - hh->offset() - (rtl ? 0 : 1);
    const int lastY = vh->length() - vh->offset() - 1;
    QPainter p(viewport());
    for (QRect dirty : region) {
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        if (rtl)
            dirty.setLeft(std::max(dirty.left(), viewport()->width() - lastX));
        else
            dirty.setRight(std::min(dirty.right(), lastX));
        if (!dirty.isValid())
            continue;
        // Visual indexes at the dirty edges; right-to-left swaps them, and -1 means past the
        // content, so the first or last section is used.
        int left = hh->visualIndexAt(dirty.left());
        int right = hh->visualIndexAt(dirty.right());
        if (rtl)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = hh->count() - 1;
        int bottom = vh->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = vh->count() - 1;
        const int top = vh->visualIndexAt(dirty.top());
        // A top edge below every row, or an empty range, has no lines to draw.
        if (top == -1 || top > bottom)
            continue;
        // Hidden rows at the bottom of the range are trimmed before the loop.
        while (bottom > top && vh->isSectionHidden(vh->logicalIndex(bottom)))
            --bottom;
        for (int v = top; v <= bottom; ++v) {
            const int row = vh->logicalIndex(v);
            if (vh->isSectionHidden(row))
                continue;
            // Each row's line is its bottom pixel, drawn only across the dirty width.
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            p.fillRect(QRect(dirty.left(), y, dirty.width(), 1), color);
        }
        for (int h = left; h <= right; ++h) {
            const int col = hh->logicalIndex(h);
            if (hh->isSectionHidden(col))
                continue;
            // Each column's line is its right pixel, or its left pixel right-to-left, drawn only
            // down the dirty height.
            const int x = columnViewportPosition(col) + (rtl ? 0 : columnWidth(col) - 1);
            p.fillRect(QRect(x, dirty.top(), 1, dirty.height()), color);
        }
        // With the header hidden and the style asking for it, a top line is drawn above the first
        // row when that row starts at the dirty rect's top.
        if (leftTop && hh->isHidden()) {
            const int row = vh->logicalIndex(top);
            if (!vh->isSectionHidden(row) && rowViewportPosition(row) == dirty.top())
                p.fillRect(QRect(dirty.left(), dirty.top(), dirty.width(), 1), color);
        }
        // Likewise a left edge line when the row indicator is hidden.
        if (leftTop && vh->isHidden()) {
            const int col = hh->logicalIndex(left);
            if (!hh->isSectionHidden(col)) {
                const int x = columnViewportPosition(col) + (rtl ? columnWidth(left) - 1 : 0);
                if ((!rtl && x == dirty.left()) || (rtl && x == dirty.right()))
                    p.fillRect(QRect(x, dirty.top(), 1, dirty.height()), color);
            }
        }
    }
}

void GridTable::keyPressEvent(QKeyEvent *e)
{
    // Keys used by incremental search never reach the table.
    if (m_owner->handleSearchKey(e))
        return;
    // Enter on a row does what a double click does, for those who work from the keyboard.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState
        && m_owner->hasFocusedRecord()) {
        // rowActivated carries the data set row, not the view row, so it stays right under sorting
        // and filtering; in editing state Enter goes on to the editor.
        emit m_owner->rowActivated(m_owner->focusedDataRow());
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void GridTable::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base runs first so the view's own state is updated before GridView syncs the data set's
    // cursor.
    QTableView::currentChanged(current, previous);
    m_owner->onCurrentChanged(current, previous);
}

void GridTable::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTableView::mouseDoubleClickEvent(e);
    const QModelIndex idx = indexAt(e->position().toPoint());
    // On a check box the double click's first click has toggled it already;
    // handing the double click on too would toggle it back.
    if (idx.isValid() && e->button() == Qt::LeftButton && !(idx.flags() & Qt::ItemIsUserCheckable))
        emit m_owner->rowDoubleClicked(m_owner->dataRow(idx.row()));
}

// ---------------------------------------------------------------------------
// Grid

GridView::GridView(QWidget *parent)
    : QWidget(parent), m_model(new GridModel(this)), m_table(new GridTable(this)), m_header(new GridHeader(m_table))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // The custom header must be set before the model, so it is the one that gets the model's
    // sections.
    m_table->setHorizontalHeader(m_header);
    m_table->setModel(m_model);
    // The delegate is parented to the table and reads the view's focus-frame flag through a
    // pointer.
    m_table->setItemDelegate(new GridDelegate(m_model, &m_focusRect, m_table));
    // No cell is edited in place; check boxes toggle through the delegate's editorEvent instead.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(true);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    // Fixed rows: every row takes the default section size that setDataRowHeight sets.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setSectionsMovable(true);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicatorClearable(true);
    // Clearable indicator with section -1: no column shows a sort mark until one is sorted.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_footer = new GridFooter(this);
    lay->addWidget(m_table, 1);
    lay->addWidget(m_footer);
    // The footer stays hidden until setFooterVisible.
    m_footer->hide();

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!m_sortingAllowed)
            return;
        // Clicking the sorted column flips its order; any other column starts ascending. Example:
        // ascending on column 2 becomes descending, and a click on column 3 then sorts it
        // ascending.
        Qt::SortOrder order = Qt::AscendingOrder;
        if (m_model->sortColumn() == logical)
            order = m_model->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_model->sort(logical, order);
    });
    connect(m_header, &GridHeader::filterButtonClicked, this, &GridView::showFilterMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, &GridView::showHeaderMenu);
    // The footer's boxes follow section positions, so resizing, moving and horizontal scrolling
    // all repaint it.
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &GridModel::rowsReloaded, this, &GridView::onRowsReloaded);
    connect(m_model, &GridModel::rowsRebuilt, this, &GridView::onRowsRebuilt);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        // The header's sort mark follows the model after every layout change, whether the sort
        // came from a click, a menu or code.
        if (m_model->sortColumn() < 0)
            m_header->setSortIndicator(-1, Qt::AscendingOrder);
        else
            m_header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
        // The focused record keeps the focus wherever sorting put it.
        if (m_table->currentIndex().isValid())
            m_table->scrollTo(m_table->currentIndex());
    });
    // Rows start 24 px high.
    setDataRowHeight(24);
    // Watches the viewport's resizes, which come after the scroll bars are laid out, for automatic
    // widths.
    m_table->viewport()->installEventFilter(this);
}

GridView::~GridView() = default;

// Menu captions used by populateColumnMenu.
QString GridView::textSortAscending() { return QStringLiteral("Sırala (Artan)"); }
QString GridView::textSortDescending() { return QStringLiteral("Sırala (Azalan)"); }
QString GridView::textClearSorting() { return QStringLiteral("Sıralamayı Kaldır"); }
QString GridView::textBestFit() { return QStringLiteral("En uygun genişlik"); }

void GridView::setColumns(QList<GridColumn> columns)
{
    // The model keeps the column list; the table is then brought in line with each column's
    // visibility and width.
    m_model->setColumns(std::move(columns));
    syncColumnsToTable();
}

void GridView::syncColumnsToTable()
{
    const auto &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        // Model column i is table column i; hidden state and width are copied from each column
        // definition.
        m_table->setColumnHidden(i, !cols[i].visible);
        m_header->resizeSection(i, cols[i].width);
    }
    // Automatic widths then scale the declared widths to fill the viewport.
    if (m_autoWidth)
        applyAutoWidth();
}

void GridView::setColumnVisible(const QString &field, bool visible)
{
    const int c = columnIndex(field);
    // An unknown field name is ignored.
    if (c < 0)
        return;
    m_model->column(c).visible = visible;
    m_table->setColumnHidden(c, !visible);
    // A column shown again after being squeezed to width 0 gets its declared width, at least 20
    // px.
    if (visible && m_header->sectionSize(c) == 0)
        m_header->resizeSection(c, std::max(m_model->column(c).width, 20));
    if (m_autoWidth)
        applyAutoWidth();
    m_footer->update();
}

bool GridView::isColumnVisible(const QString &field) const
{
    const int c = columnIndex(field);
    // Reports what the table shows, not just the column's flag.
    return c >= 0 && !m_table->isColumnHidden(c);
}

void GridView::setColumnCustomizable(const QString &field, bool offered)
{
    const int c = columnIndex(field);
    // The flag decides whether the quick customization submenu lists the column.
    if (c >= 0)
        m_model->column(c).customizable = offered;
}

bool GridView::isColumnCustomizable(const QString &field) const
{
    const int c = columnIndex(field);
    return c >= 0 && m_model->column(c).customizable;
}

void GridView::showColumn(const QString &field, bool shown)
{
    // Shown and offered together, hidden and withdrawn together.
    setColumnVisible(field, shown);
    setColumnCustomizable(field, shown);
}

void GridView::setColumnWidth(const QString &field, int width)
{
    const int c = columnIndex(field);
    if (c < 0)
        return;
    // Stored in the column too, so syncColumnsToTable and applyAutoWidth keep using the new width.
    m_model->column(c).width = width;
    m_header->resizeSection(c, width);
}

int GridView::columnWidth(const QString &field) const
{
    const int c = columnIndex(field);
    // An unknown field reports width 0.
    return c < 0 ? 0 : m_header->sectionSize(c);
}

void GridView::connectCursor()
{
    // The old cursor connection is always dropped; a detached model leaves none.
    disconnect(m_cursorConn);
    if (DataSet *ds = m_model->dataSet())
        m_cursorConn = connect(ds, &DataSet::cursorMoved, this, &GridView::onCursorMoved);
}

void GridView::setDataSource(DataSource *source)
{
    // The cursor connection must follow the new data set, so it is remade after binding.
    m_model->setDataSource(source);
    connectCursor();
}

DataSet *GridView::makeUnbound(const QList<FieldDef> &fields)
{
    // The unbound data set and its source are made once and owned by the view; each later call
    // gives the same set new field definitions.
    if (!m_unboundSet) {
        m_unboundSet = std::make_unique<DataSet>();
        m_unboundSource = new DataSource(m_unboundSet.get(), this);
    }
    m_unboundSet->setFieldDefs(fields);
    // Opened before binding, so the model attaches to an open set.
    m_unboundSet->open();
    setDataSource(m_unboundSource);
    return m_unboundSet.get();
}

void GridView::beginUpdate()
{
    // Only the outermost beginUpdate stops painting; the model is told at every depth and keeps
    // its own count.
    if (m_updateDepth++ == 0)
        m_table->setUpdatesEnabled(false);
    m_model->beginUpdate();
}

void GridView::endUpdate()
{
    // An endUpdate without a matching beginUpdate does nothing.
    if (m_updateDepth == 0)
        return;
    m_model->endUpdate();
    // On the outermost end the table paints again, the cursor link is remade for whatever data set
    // is bound now, and table and footer repaint once.
    if (--m_updateDepth == 0) {
        m_table->setUpdatesEnabled(true);
        connectCursor();
        m_table->viewport()->update();
        m_footer->update();
    }
}

void GridView::setReadOnly(bool on)
{
    // Nothing in a grid is edited in place; the only exception, check boxes
    // whose column declares a toggle handler, is the column's own choice.
    m_readOnly = on;
}

bool GridView::toggleFocusedCheck()
{
    // An invalid current index is passed through as it is; the model decides whether anything
    // toggles.
    return m_model->toggleCheck(m_table->currentIndex());
}

void GridView::setRowSelect(bool on)
{
    m_table->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void GridView::setFocusRectVisible(bool on)
{
    // The delegate reads this flag through its pointer; the repaint shows the change.
    m_focusRect = on;
    m_table->viewport()->update();
}

void GridView::setDataRowHeight(int pixels)
{
    m_table->verticalHeader()->setMinimumSectionSize(std::min(pixels, 8));
    m_table->verticalHeader()->setDefaultSectionSize(pixels);
}

int GridView::dataRowHeight() const
{
    return m_table->verticalHeader()->defaultSectionSize();
}

void GridView::setHeaderHeight(int pixels)
{
    // A fixed height makes captionWidth use this height for the lines a caption may take.
    m_header->setFixedHeight(pixels);
}

void GridView::setHeaderVisible(bool on)
{
    m_header->setVisible(on);
}

void GridView::setRowIndicatorVisible(bool on)
{
    m_table->verticalHeader()->setVisible(on);
}

void GridView::setSortingAllowed(bool on)
{
    m_sortingAllowed = on;
    m_header->setSortIndicatorShown(on);
    // Switching sorting off also returns the rows to data set order.
    if (!on && m_model->sortColumn() >= 0)
        m_model->sort(-1);
}

void GridView::setHeaderFilters(bool on)
{
    m_header->setFilterButtons(on);
}

void GridView::setFooterVisible(bool on)
{
    m_footer->setVisible(on);
}

bool GridView::isFooterVisible() const
{
    return !m_footer->isHidden();
}

void GridView::setColumnAutoWidth(bool on)
{
    m_autoWidth = on;
    // With automatic widths the columns fill the viewport, so no horizontal scroll bar is shown.
    m_table->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (on)
        applyAutoWidth();
}

void GridView::setPixelScrolling(bool on)
{
    m_table->setVerticalScrollMode(on ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
}

void GridView::setGridFont(const QFont &font)
{
    // Table, footer and header are set separately; each caches layouts in its own font and starts
    // over when that font changes.
    m_table->setFont(font);
    m_footer->setFont(font);
    m_header->setFont(font);
}

void GridView::applyAutoWidth()
{
    const auto &cols = m_model->columns();
    int total = 0;
    // Declared widths weigh the shown columns; a width of 0 or less counts as 1.
    for (int i = 0; i < cols.size(); ++i)
        if (!m_table->isColumnHidden(i))
            total += std::max(cols[i].width, 1);
    const int room = m_table->viewport()->width();
    // Nothing is done before the viewport has a width.
    if (total <= 0 || room <= 0)
        return;
    int used = 0, last = -1;
    for (int i = 0; i < cols.size(); ++i) {
        if (m_table->isColumnHidden(i))
            continue;
        // Each share is width × room / total, computed in 64 bits so the product cannot overflow.
        // Example: widths 100, 50, 50 and room 300 give 150, 75, 75.
        const int w = int(qint64(std::max(cols[i].width, 1)) * room / total);
        m_header->resizeSection(i, w);
        used += w;
        last = i;
    }
    // Integer division rounds each share down, so the sum can fall short; the shortfall goes to
    // the last shown column.
    if (last >= 0 && used < room)  // rounding leftovers go to the last column
        m_header->resizeSection(last, m_header->sectionSize(last) + room - used);
}

void GridView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Emitted after the base handler, so listeners see the new size.
    emit resized();
}

bool GridView::eventFilter(QObject *watched, QEvent *e)
{
    // The room for automatic widths is the table's viewport, known only once
    // the table has laid out its scroll bars.
    if (watched == m_table->viewport() && e->type() == QEvent::Resize && m_autoWidth)
        applyAutoWidth();
    return QWidget::eventFilter(watched, e);
}

// Sorting and filtering.

void GridView::sortBy(const QString &field, Qt::SortOrder order)
{
    const int c = columnIndex(field);
    // Unknown fields are ignored, as in the filter calls below.
    if (c >= 0)
        m_model->sort(c, order);
}

void GridView::clearSorting()
{
    m_model->sort(-1);
}

void GridView::setColumnFilter(const QString &field, const FilterCondition &cond)
{
    const int c = columnIndex(field);
    if (c >= 0)
        m_model->setFilter(c, cond);
}

void GridView::clearColumnFilter(const QString &field)
{
    const int c = columnIndex(field);
    if (c >= 0)
        m_model->clearFilter(c);
}

void GridView::clearFilters()
{
    m_model->clearFilters();
}

// Focus.

int GridView::focusedRow() const
{
    const QModelIndex i = m_table->currentIndex();
    // View row of the current index, or -1 when nothing is current.
    return i.isValid() ? i.row() : -1;
}

int GridView::focusedDataRow() const
{
    return m_model->dataRow(focusedRow());
}

QVariant GridView::focusedValue(const QString &field) const
{
    return value(focusedRow(), field);
}

QVariant GridView::value(int viewRow, const QString &field) const
{
    const int c = columnIndex(field);
    // The view row is mapped to its data set row first; a row outside the view gives a null value.
    const int r = m_model->dataRow(viewRow);
    if (r < 0)
        return {};
    // Fields the grid does not show are still read through the data set.
    const Field *f = c >= 0 ? m_model->fieldOf(c) : nullptr;
    // A field with no column, or a column the data set lacks, is looked up by name in the data
    // set.
    if (!f && m_model->dataSet())
        f = m_model->dataSet()->findField(field);
    return f ? f->value(r) : QVariant();
}

QString GridView::displayText(int viewRow, const QString &field) const
{
    const int r = m_model->dataRow(viewRow);
    const Field *f = m_model->dataSet() ? m_model->dataSet()->findField(field) : nullptr;
    if (!f || r < 0)
        return {};
    const int c = columnIndex(field);
    // A column's own display format wins over the field's display text.
    if (c >= 0 && columns()[c].displayFormat)
        return columns()[c].displayFormat(f->value(r));
    return f->displayTextAt(r);
}

QString GridView::focusedColumnField() const
{
    const QModelIndex i = m_table->currentIndex();
    return i.isValid() ? m_model->column(i.column()).field : QString();
}

QString GridView::focusedColumnCaption() const
{
    const QModelIndex i = m_table->currentIndex();
    return i.isValid() ? m_model->column(i.column()).caption : QString();
}

void GridView::setFocusedRow(int viewRow)
{
    // A row outside the view clears the current index.
    if (viewRow < 0 || viewRow >= m_model->rowCount()) {
        m_table->setCurrentIndex({});
        return;
    }
    int col = m_table->currentIndex().isValid() ? m_table->currentIndex().column() : -1;
    // The current column is kept when it is visible; otherwise the first visible column is used,
    // and if all are hidden the last column.
    if (col < 0 || m_table->isColumnHidden(col)) {
        col = 0;
        while (col < m_model->columnCount() && m_table->isColumnHidden(col))
            ++col;
    }
    const QModelIndex idx = m_model->index(viewRow, std::min(col, m_model->columnCount() - 1));
    m_table->setCurrentIndex(idx);
    m_table->scrollTo(idx);
}

void GridView::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    // The data set row of the new current view row, or -1 with no current index.
    const int r = current.isValid() ? m_model->dataRow(current.row()) : -1;
    // Rows going away under the current one during a reload move it; the
    // data set's cursor stays where the reload put it.
    if (r >= 0 && !m_syncingCursor && !m_model->isReloading()) {
        // The cursor is moved only when it differs and the data set's controls are not disabled.
        // The guard keeps onCursorMoved from moving the focus back.
        if (DataSet *ds = m_model->dataSet(); ds && ds->recNo() != r && !ds->controlsDisabled()) {
            m_syncingCursor = true;
            ds->moveTo(r);
            m_syncingCursor = false;
        }
    }
    // focusedRecordChanged fires only when the focused data row actually changes.
    if (r != m_lastFocusedDataRow) {
        m_lastFocusedDataRow = r;
        emit focusedRecordChanged(r);
    }
}

void GridView::onCursorMoved(int row)
{
    // Ignored while this view moves the cursor itself, and during an update; endUpdate reconnects
    // and the rebuild sets the focus.
    if (m_syncingCursor || isUpdating())
        return;
    const int vr = m_model->viewRow(row);
    // A cursor on a row that is filtered out, or already focused, leaves the focus where it is.
    if (vr < 0 || vr == focusedRow())
        return;
    m_syncingCursor = true;
    setFocusedRow(vr);
    m_syncingCursor = false;
}

void GridView::onRowsReloaded()
{
    // During an update, or with no rows, onRowsRebuilt settles the focus instead.
    if (isUpdating() || m_model->rowCount() == 0)
        return;
    // As after a reset: the data set's current record (the first after a
    // load) is the focused one, in the column that had the focus.
    const DataSet *ds = m_model->dataSet();
    const int vr = ds ? m_model->viewRow(ds->recNo()) : -1;
    // The guard keeps the focus move from pushing the cursor back into the data set.
    m_syncingCursor = true;
    setFocusedRow(vr >= 0 ? vr : 0);
    m_syncingCursor = false;
}

void GridView::onRowsRebuilt()
{
    // Summaries are recomputed on every rebuild, even inside an update, since the footer reads
    // them directly.
    recomputeSummaries();
    if (isUpdating())
        return;
    // Keep a record focused after a reload, as the data set's cursor says.
    if (!m_table->currentIndex().isValid() && m_model->rowCount() > 0) {
        const DataSet *ds = m_model->dataSet();
        const int vr = ds ? m_model->viewRow(ds->recNo()) : -1;
        m_syncingCursor = true;
        setFocusedRow(vr >= 0 ? vr : 0);
        m_syncingCursor = false;
    } else if (m_model->rowCount() == 0 && m_lastFocusedDataRow != -1) {
        m_lastFocusedDataRow = -1;
        emit focusedRecordChanged(-1);
    } else {
        // Sorting or filtering can put a different record under the current view row; listeners
        // hear of it here.
        const int r = focusedDataRow();
        if (r != m_lastFocusedDataRow) {
            m_lastFocusedDataRow = r;
            emit focusedRecordChanged(r);
        }
    }
}

// Incremental search.

int GridView::searchColumn() const
{
    const QModelIndex i = m_table->currentIndex();
    auto textual = [this](int c) {
        const CellKind k = m_model->column(c).kind;
        // Only visible text and memo columns can be searched.
        return !m_table->isColumnHidden(c) && (k == CellKind::Label || k == CellKind::Memo);
    };
    // The current column is searched when it holds text; otherwise the first textual column in
    // visual (on-screen) order.
    if (i.isValid() && textual(i.column()))
        return i.column();
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        if (textual(c))
            return c;
    }
    return -1;
}

bool GridView::incrementalSearch(const QString &text)
{
    const int c = searchColumn();
    if (c < 0 || text.isEmpty())
        return false;
    // Searching starts at the current row, which is included, so a longer prefix that still
    // matches keeps the same row.
    const int from = std::max(focusedRow(), 0);
    const int vr = m_model->findPrefix(c, text, from);
    if (vr < 0)
        return false;
    const QModelIndex idx = m_model->index(vr, c);
    m_table->setCurrentIndex(idx);
    m_table->scrollTo(idx);
    return true;
}

bool GridView::handleSearchKey(QKeyEvent *e)
{
    if (!m_incrementalSearch)
        return false;
    // Escape is consumed only while there is a search to clear; otherwise it goes to the table.
    if (e->key() == Qt::Key_Escape && !m_searchText.isEmpty()) {
        m_searchText.clear();
        return true;
    }
    if (e->key() == Qt::Key_Backspace && !m_searchText.isEmpty()) {
        // Backspace shortens the search and looks again from the current row; an emptied search
        // moves nothing.
        m_searchText.chop(1);
        if (!m_searchText.isEmpty())
            incrementalSearch(m_searchText);
        return true;
    }
    const QString t = e->text();
    // Only printable text without Ctrl or Alt extends the search; anything else goes on to the
    // table.
    if (t.isEmpty() || !t.at(0).isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // A pause longer than a typist's starts a new search.
    if (!m_searchClock.isValid() || m_searchClock.elapsed() > 1500)
        m_searchText.clear();
    m_searchClock.restart();
    const QString attempt = m_searchText + t;
    // A failed search keeps the old text and beeps, so one mistyped key does not lose the match.
    if (incrementalSearch(attempt))
        m_searchText = attempt;
    else
        QApplication::beep();
    return true;
}

// Widths.

void GridView::applyWidthRule(const ColumnWidthRule &rule, int screenWidth)
{
    // A negative width asks for the width of the view's screen, or the primary screen, or 0 with
    // none.
    if (screenWidth < 0) {
        const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
        screenWidth = s ? s->geometry().width() : 0;
    }
    const auto &cols = m_model->columns();
    std::vector<WeightedColumn> weights;
    weights.reserve(std::size_t(cols.size()));
    for (int i = 0; i < cols.size(); ++i) {
        const bool shown = !m_table->isColumnHidden(i);
        // Each shown column is weighted by the narrowest width its caption fits in; hidden columns
        // weigh 0.
        weights.push_back({cols[i].tag, shown, shown ? m_header->captionWidth(i) : 0});
    }
    const WidthPlan plan = planColumnWidths(weights, width(), screenWidth, rule);
    // All resizes happen inside one update so the table repaints once.
    beginUpdate();
    if (plan.bestFit) {
        bestFitColumns();
    } else {
        for (int i = 0; i < cols.size(); ++i)
            if (plan.widths[std::size_t(i)])
                m_header->resizeSection(i, *plan.widths[std::size_t(i)]);
    }
    endUpdate();
}

int GridView::bestFitWidth(int column) const
{
    const GridColumn &c = m_model->column(column);
    const QFontMetrics hfm(m_header->font());
    // The caption width plus 16 px and the filter button strip is the least a column gets.
    int w = hfm.horizontalAdvance(c.caption) + 16 + (m_header->filterButtons() ? kFilterButtonWidth + 2 : 0);
    const Field *f = m_model->fieldOf(column);
    if (!f || !m_model->dataSet())
        return w;
    std::vector<int> rows;
    // Rows beyond the data set's record count are left out of measuring.
    for (int r : m_model->viewRows())
        if (r < m_model->dataSet()->recordCount())
            rows.push_back(r);
    if (rows.empty())
        return w;
    switch (c.kind) {
    case CellKind::Icon:
        // Icon columns need the image list's width, or 16 px without one, plus 10 px.
        return std::max(w, (c.images ? c.images->imageSize().width() : 16) + 10);
    case CellKind::CheckBox:
        // Check boxes need at least 30 px, and picture columns their declared width.
        return std::max(w, 30);
    case CellKind::Image:
        return std::max(w, c.width);
    default:
        break;
    }
    // Measuring every cell of a long list costs too much; the widest text is
    // among the longest ones (texts) or the largest magnitudes (numbers).
    constexpr std::size_t kCandidates = 24;
    std::vector<int> cand(rows.begin(), rows.end());
    const Column &col = f->column();
    if (isStringType(f->dataType())) {
        // Texts are ranked by character count, nulls as 0; the 24 longest are measured.
        auto len = [&](int r) { return f->isNull(r) ? 0 : int(col.texts[std::size_t(r)].size()); };
        const std::size_t k = std::min(kCandidates, cand.size());
        std::partial_sort(cand.begin(), cand.begin() + std::ptrdiff_t(k), cand.end(),
                          [&](int a, int b) { return len(a) > len(b); });
        cand.resize(k);
    } else if (isFloatingType(f->dataType()) || isIntegerType(f->dataType())) {
        // Numbers are ranked by magnitude, nulls as 0; the 4 largest are measured.
        auto mag = [&](int r) { return f->isNull(r) ? 0.0 : std::abs(f->doubleAt(r)); };
        const std::size_t k = std::min<std::size_t>(4, cand.size());
        std::partial_sort(cand.begin(), cand.begin() + std::ptrdiff_t(k), cand.end(),
                          [&](int a, int b) { return mag(a) > mag(b); });
        cand.resize(k);
    } else if (cand.size() > kCandidates) {
        // Other types measure the first 24 rows in view order.
        cand.resize(kCandidates);
    }
    const QFontMetrics fm(m_table->font());
    for (int r : cand) {
        const QString text = f->displayTextAt(r);
        // Multi-line texts are measured line by line; each line adds 12 px of margin.
        for (const QString &line : text.split(u'\n'))
            w = std::max(w, fm.horizontalAdvance(line) + 12);
    }
    return w;
}

void GridView::bestFitColumn(int column)
{
    // An index outside the columns is ignored.
    if (column < 0 || column >= m_model->columnCount())
        return;
    m_header->resizeSection(column, bestFitWidth(column));
}

void GridView::bestFitColumns()
{
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!m_table->isColumnHidden(i))
            bestFitColumn(i);
}

// Footer.

void GridView::setSummaries(QList<SummaryItem> items)
{
    m_summary.setItems(std::move(items));
    recomputeSummaries();
}

void GridView::recomputeSummaries()
{
    // Computed over the model's rows, so sums follow sorting and filtering.
    m_summary.compute(*m_model);
    m_footer->update();
}

QString GridView::footerText(const QString &columnField) const
{
    QStringList texts;
    // Joins the same summary texts the footer draws under this column, with a space between.
    for (int i = 0; i < m_summary.count(); ++i)
        if (m_summary.items()[i].column.compare(columnField, Qt::CaseInsensitive) == 0)
            texts << m_summary.text(i);
    return texts.join(u' ');
}

// Menus.

void GridView::populateColumnMenu(QMenu &menu, int c)
{
    // Sort and width entries need column menus on and a real column; a click outside every section
    // gets only the customization submenu.
    if (m_columnMenus && c >= 0 && c < m_model->columnCount()) {
        if (m_sortingAllowed) {
            menu.addAction(textSortAscending(), this, [this, c] { m_model->sort(c, Qt::AscendingOrder); });
            menu.addAction(textSortDescending(), this, [this, c] { m_model->sort(c, Qt::DescendingOrder); });
            QAction *clear = menu.addAction(textClearSorting(), this, [this] { m_model->sort(-1); });
            // Clearing sorting is offered but greyed out while nothing is sorted.
            clear->setEnabled(m_model->sortColumn() >= 0);
            menu.addSeparator();
        }
        menu.addAction(textBestFit(), this, [this, c] { bestFitColumn(c); });
        menu.addAction(textBestFit() + QStringLiteral(" (tüm sütunlar)"), this, [this] { bestFitColumns(); });
    }
    if (m_quickCustomization) {
        QMenu *cols = menu.addMenu(QStringLiteral("Sütunlar"));
        const auto &all = m_model->columns();
        for (int i = 0; i < all.size(); ++i) {
            // Only customizable columns are listed, each checked when shown.
            if (!all[i].customizable)
                continue;
            QAction *a = cols->addAction(all[i].caption.isEmpty() ? all[i].field : all[i].caption);
            a->setCheckable(true);
            a->setChecked(!m_table->isColumnHidden(i));
            a->setData(all[i].field);
            const QString field = all[i].field;
            // Captures the field name, not the index, and shows or hides through setColumnVisible,
            // which also reapplies automatic widths.
            connect(a, &QAction::toggled, this, [this, field](bool on) { setColumnVisible(field, on); });
        }
        // An empty submenu is disabled rather than left out.
        cols->setEnabled(!cols->isEmpty());
    }
}

void GridView::showHeaderMenu(const QPoint &pos)
{
    QMenu menu(this);
    populateColumnMenu(menu, m_header->logicalIndexAt(pos));
    // Nothing pops up when no entry was added.
    if (!menu.isEmpty())
        menu.exec(m_header->mapToGlobal(pos));
}

void GridView::populateFilterMenu(QMenu &menu, int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    // The fixed entries clear the filter, open the custom dialog, or match blank and non-blank
    // cells.
    menu.addAction(QStringLiteral("(Tümü)"), this, [this, column] { m_model->clearFilter(column); });
    menu.addAction(QStringLiteral("(Özel...)"), this, [this, column] { showCustomFilterDialog(column); });
    menu.addAction(filterOpText(FilterOp::Blank), this,
                   [this, column] { m_model->setFilter(column, {FilterOp::Blank, {}}); });
    menu.addAction(filterOpText(FilterOp::NonBlank), this,
                   [this, column] { m_model->setFilter(column, {FilterOp::NonBlank, {}}); });
    const GridColumn &c = m_model->column(column);
    if (c.kind == CellKind::Icon) {
        // Icon cells filter by what the icon means.
        menu.addSeparator();
        for (const IconEntry &e : c.icons) {
            // Icon entries filter on the icon's stored number, as text, with Equal.
            const QString value = QString::number(e.value);
            QAction *a = menu.addAction(e.description.isEmpty() ? value : e.description, this,
                                        [this, column, value] { m_model->setFilter(column, {FilterOp::Equal, value}); });
            if (c.images)
                a->setIcon(c.images->image(e.imageIndex));
        }
    } else if (c.kind == CellKind::Label || c.kind == CellKind::Memo) {
        // Distinct display texts, up to 1000; a value filters by Equal on that text.
        const QStringList values = m_model->distinctTexts(column, 1000);
        if (!values.isEmpty())
            menu.addSeparator();
        // Up to 20 values become plain menu entries; more go into a scrolling list.
        if (values.size() <= 20) {
            for (const QString &v : values)
                menu.addAction(v, this, [this, column, v] { m_model->setFilter(column, {FilterOp::Equal, v}); });
        } else {
            // A long list scrolls inside the drop-down instead of filling the screen.
            auto *list = new QListWidget(&menu);
            list->addItems(values);
            list->setFrameShape(QFrame::NoFrame);
            list->setFont(menu.font());
            list->setMinimumWidth(220);
            // The list's height is its rows plus 4 px, capped at 320 px.
            list->setFixedHeight(std::min(320, list->sizeHintForRow(0) * int(values.size()) + 4));
            auto *holder = new QWidgetAction(&menu);
            holder->setDefaultWidget(list);
            menu.addAction(holder);
            // The menu is the connection's context, so the connection goes when the menu is
            // destroyed; a chosen value sets the filter and closes the menu.
            connect(list, &QListWidget::itemClicked, &menu, [this, column, &menu](QListWidgetItem *item) {
                m_model->setFilter(column, {FilterOp::Equal, item->text()});
                menu.close();
            });
        }
    }
}

void GridView::showCustomFilterDialog(int column)
{
    QDialog dlg(this);
    dlg.setWindowTitle(m_model->column(column).caption);
    auto *form = new QFormLayout(&dlg);
    auto *op = new QComboBox(&dlg);
    for (FilterOp o : customFilterOps())
        op->addItem(filterOpText(o), int(o));
    auto *operand = new QLineEdit(&dlg);
    if (auto cur = m_model->filter(column)) {
        // The current filter preselects its operator and text; an operator not offered falls back
        // to the first.
        op->setCurrentIndex(std::max(0, op->findData(int(cur->op))));
        operand->setText(cur->operand);
    }
    form->addRow(op, operand);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // The filter changes only on OK.
    if (dlg.exec() == QDialog::Accepted)
        m_model->setFilter(column, {FilterOp(op->currentData().toInt()), operand->text()});
}

void GridView::showFilterMenu(int column)
{
    QMenu menu(this);
    populateFilterMenu(menu, column);
    const QRect r = m_header->filterButtonRect(column);
    // The menu opens at the bottom-left corner of the column's filter button.
    menu.exec(m_header->mapToGlobal(r.bottomLeft()));
}

ColumnWidthRule GridView::scrollBarMarginRule() const
{
    // The margin is the style's scroll bar width plus 10 px.
    return ColumnWidthRule::fixedMargin(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 10);
}

void listeIzgarasiAyarla(GridView *g, int satirYuksekligi)
{
    // Sets up a read-only, row-selecting list grid with search, header filters, quick
    // customization, a footer, the given row height and a 40 px header.
    g->setReadOnly(true);
    g->setRowSelect(true);
    g->setIncrementalSearch(true);
    g->setHeaderFilters(true);
    g->setQuickCustomization(true);
    g->setFooterVisible(true);
    g->setDataRowHeight(satirYuksekligi);
    g->setHeaderHeight(40);
}

}  // namespace varo
