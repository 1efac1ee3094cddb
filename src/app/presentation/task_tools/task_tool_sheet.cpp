#include "app/presentation/task_tools/task_tool_sheet.h"

#include "app/ui/mv_dialog.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

constexpr int kMargin = 24;
constexpr int kToolSheetNarrow = 600;

// One horizontal box pass of radius r over premultiplied ARGB rows.
void boxPass(const QImage &src, QImage &dst, int r, bool horizontal) {
    const int w = src.width();
    const int h = src.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int span = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](const QImage &img, int i) -> QRgb {
            i = std::clamp(i, 0, length - 1);
            return horizontal ? reinterpret_cast<const QRgb *>(img.constScanLine(line))[i]
                              : reinterpret_cast<const QRgb *>(img.constScanLine(i))[line];
        };
        int sum[4] = {0, 0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            const QRgb p = at(src, i);
            sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
        }
        for (int i = 0; i < length; ++i) {
            const QRgb out = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
            if (horizontal)
                reinterpret_cast<QRgb *>(dst.scanLine(line))[i] = out;
            else
                reinterpret_cast<QRgb *>(dst.scanLine(i))[line] = out;
            const QRgb gone = at(src, i - r);
            const QRgb next = at(src, i + r + 1);
            sum[0] += qAlpha(next) - qAlpha(gone);
            sum[1] += qRed(next) - qRed(gone);
            sum[2] += qGreen(next) - qGreen(gone);
            sum[3] += qBlue(next) - qBlue(gone);
        }
    }
}

} // namespace

BlurredBackdrop::BlurredBackdrop(QWidget *page, MvDialogRoute *route, double sigma)
    : m_page(page), m_route(route), m_sigma(sigma) {}

void BlurredBackdrop::resized() {
    if (m_page->size() != m_size) take();
}

void BlurredBackdrop::take() {
    QWidget *window = m_route ? m_route->parentWidget() : nullptr;
    if (!window || m_page->size().isEmpty())
        return;
    // Rendering the window delivers the resize events still pending in it, the page's own among
    // them: the size is taken first so that the nested delivery does not take the picture again.
    m_size = m_page->size();
    const QImage picture = TaskToolSheet::windowPicture(window, m_route);
    // Blurring at half size keeps a resize cheap; the softness hides the scaling.
    const QImage small = picture.scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_image = TaskToolSheet::blurred(small, m_sigma / 2)
                  .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_size = m_page->size();
    m_theme = ZidurezPalette::of(m_page).id;
    ++m_takes;
    m_page->update();
}

void BlurredBackdrop::paletteChanged() {
    if (m_image.isNull())
        return;
    // Each step of the fade is a palette of its own; the window is taken again at the last one.
    const ZidurezPalette palette = ZidurezPalette::of(m_page);
    if (palette.id == m_theme || !(palette == zidurezPaletteOrDark(palette.id)))
        return;
    m_theme = palette.id;
    // Once every widget of the window has taken the new palette.
    QPointer<QWidget> page = m_page;
    QMetaObject::invokeMethod(m_page, [this, page] {
        if (!page) return;
        m_size = QSize();
        take();
    }, Qt::QueuedConnection);
}

void BlurredBackdrop::paint(QPainter &painter, const QRect &rect) const {
    if (m_image.isNull())
        return;
    painter.drawImage(rect, m_image);
    painter.fillRect(rect, QColor(0, 0, 0, 40));
}

TaskToolSheet::TaskToolSheet(MvDialogRoute &route, QWidget *card, int maxWidth, bool blurBackdrop)
    : m_route(&route), m_card(card), m_maxWidth(maxWidth) {
    setObjectName(QStringLiteral("task-tool-sheet"));
    if (blurBackdrop)
        m_backdrop.emplace(this, &route, blurSigma);
    if (m_card)
        m_card->setParent(this);
}

const QImage &TaskToolSheet::backdrop() const {
    static const QImage none;
    return m_backdrop ? m_backdrop->image() : none;
}

QSize TaskToolSheet::sizeHint() const {
    if (m_route)
        return m_route->size();
    return QWidget::sizeHint();
}

// Widths, margins and the narrow-window rule are logical pixels: the card grows with the interface.
bool TaskToolSheet::bottomSheet() const { return width() < MvTokens::px(this, kToolSheetNarrow); }

QRect TaskToolSheet::cardRect() const { return m_card ? m_card->geometry() : QRect(); }

void TaskToolSheet::place() {
    if (!m_card)
        return;
    const int margin = bottomSheet() ? 0 : int(std::lround(MvTokens::px(this, kMargin)));
    const int w = std::max(0, std::min(int(std::lround(MvTokens::px(this, m_maxWidth))), width() - 2 * margin));
    const int natural = m_card->hasHeightForWidth() ? m_card->heightForWidth(w) : m_card->sizeHint().height();
    const int h = std::max(0, std::min(natural, height() - 2 * margin));
    const int x = (width() - w) / 2;
    const int y = bottomSheet() ? height() - h : (height() - h) / 2;
    m_card->setGeometry(x, y, w, h);
}

void TaskToolSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
    if (m_backdrop)
        m_backdrop->resized();
}

QImage TaskToolSheet::windowPicture(QWidget *window, const QWidget *exclude) {
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(window->palette().color(QPalette::Window));
    QPainter painter(&image);
    // Children are held in stacking order: what lies below `exclude` (the page and the routes
    // under it, such as the task dialog a schedule was opened from) is drawn; `exclude` and the
    // routes raised after it are left out.
    bool reached = false;
    for (QObject *child : window->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w == exclude)
            reached = true;
        auto *route = qobject_cast<MvRouteBarrier *>(w);
        if (!w || (reached && route) || w == exclude || w->isWindow() || !w->isVisible())
            continue;
        // A route on its way out (the menu whose entry opened this dialog) is no longer behind it.
        if (route && route->isPopped())
            continue;
        // What each layer paints itself, without the window background a route's see-through
        // barrier would be given: that background hid everything beneath it.
        w->render(&painter, w->pos(), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

QImage TaskToolSheet::blurred(const QImage &image, double sigma) {
    if (image.isNull() || sigma <= 0)
        return image;
    QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage b(a.size(), a.format());
    // Three box passes of this radius come close to a Gaussian of `sigma`.
    const int r = std::max(1, static_cast<int>(std::lround((std::sqrt(12 * sigma * sigma / 3 + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(a, b, r, true);
        boxPass(b, a, r, false);
    }
    return a;
}

void TaskToolSheet::paintEvent(QPaintEvent *) {
    if (!m_backdrop)
        return;
    QPainter painter(this);
    m_backdrop->paint(painter, rect());
}

void TaskToolSheet::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_backdrop)
        m_backdrop->paletteChanged();
}

void TaskToolSheet::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (m_route && m_route->isDismissible() && !cardRect().contains(event->position().toPoint()))
        m_route->pop();
}

} // namespace zidurez
