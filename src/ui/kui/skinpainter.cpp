/*
 * Draws each skin in code with QPainter, from a fixed table of names, sizes and whether a skin has
 * button states. The static lookups (knows, hasStates, size, names) read only the table. paint
 * dispatches on the name to one drawing routine. word supplies the texts of the current language
 * variant for skins that carry words. The routines share a teal palette and the band gradient, so
 * the images match.
 */
#include "ui/kui/skinpainter.h"

#include "ui/kui/toolbarskins.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace {

struct SkinInfo
{
    const char* name;
    int width;
    int height;
    bool states;
};

// Sizes in pixels. Bitmaps 571-582 are the pager's first/previous/next/last buttons, three states each
// (normal, mouse over, pressed).
constexpr SkinInfo kSkins[] = {
    {"warnbk", 600, 150, false},
    {"important", 40, 40, false},
    {"dlg_btn_close", 40, 24, true},
    {"dlg_btn_mix", 30, 24, true},
    {"dlg_btn_max", 30, 24, true},
    {"dlg_btn_normal", 30, 24, true},
    {"dlg_btn_help", 30, 24, true},
    {"dlg_btn_login", 76, 26, true},
    {"dlg_btn_loginout", 76, 26, true},
    {"dlg_btn_regist", 76, 26, true},
    {"dlg_btn_info_man", 30, 30, true},
    {"dlg_btn_info_woman", 30, 30, true},
    {"onloginbk", 499, 302, false},
    {"key_show", 360, 36, false},
    {"onlinebk", 708, 420, false},
    {"logotel", 300, 32, false},
    {"logo", 170, 32, false},
    {"telbanner", 320, 40, false},
    {"header_bk", 1100, 40, false},
    {"footer_bk", 1100, 50, false},
    {"571", 20, 20, false},
    {"572", 20, 20, false},
    {"573", 20, 20, false},
    {"574", 20, 20, false},
    {"575", 20, 20, false},
    {"576", 20, 20, false},
    {"577", 20, 20, false},
    {"578", 20, 20, false},
    {"579", 20, 20, false},
    {"580", 20, 20, false},
    {"581", 20, 20, false},
    {"582", 20, 20, false},
    {"btnrun", 30, 30, true},
    {"btnstop", 30, 30, true},
    {"btnleft", 30, 30, true},
    {"btnright", 30, 30, true},
    {"btnenlarge", 30, 30, true},
    {"btnnarrow", 30, 30, true},
    {"btnopen", 30, 30, true},
    {"btnclose", 30, 30, true},
};

// A linear search over the table; names match exactly and are case-sensitive.
const SkinInfo* find(const QString& name)
{
    for (const SkinInfo& info : kSkins) {
        if (name == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

const QColor kTealDark(0x19, 0xA6, 0xB1);
const QColor kTealTop(0x3A, 0xC5, 0xCF);
const QColor kTealBottom(0x9E, 0xE0, 0xE5);
const QColor kFrame(0x7F, 0x9D, 0xB9);
const QColor kText(0x30, 0x30, 0x30);

QFont skinFont(int pixelSize, bool bold)
{
    // Text is sized in pixels so it fits the fixed image sizes whatever the screen's resolution.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

SkinPainter::SkinPainter(SkinLibrary::Variant variant)
    : m_variant(variant)
{
}

bool SkinPainter::knows(const QString& name)
{
    return find(name) != nullptr;
}

bool SkinPainter::hasStates(const QString& name)
{
    const SkinInfo* info = find(name);
    return info && info->states;
}

QSize SkinPainter::size(const QString& name)
{
    const SkinInfo* info = find(name);
    return info ? QSize(info->width, info->height) : QSize();
}

QStringList SkinPainter::names()
{
    QStringList all;
    for (const SkinInfo& info : kSkins)
        all << QLatin1String(info.name);
    return all;
}

QString SkinPainter::word(const QString& name) const
{
    struct Words
    {
        const char* name;
        const char* zhCN;
        const char* en;
        const char* zhTW;
    };
    // Each entry holds one text per variant; a name not listed yields an empty string.
    static constexpr Words kWords[] = {
        {"dlg_btn_login", "登录", "Sign In", "登入"},
        {"dlg_btn_loginout", "退出", "Log Out", "登出"},
        {"dlg_btn_regist", "注册", "Register", "註冊"},
        {"hotline", "健康热线 400-000-0365", "Health hotline 400-000-0365", "健康熱線 400-000-0365"},
        {"welcome", "欢迎使用", "Welcome", "歡迎使用"},
    };
    for (const Words& w : kWords) {
        if (name == QLatin1String(w.name)) {
            switch (m_variant) {
            case SkinLibrary::Variant::English:
                return QString::fromUtf8(w.en);
            case SkinLibrary::Variant::TraditionalChinese:
                return QString::fromUtf8(w.zhTW);
            case SkinLibrary::Variant::SimplifiedChinese:
                break;
            }
            return QString::fromUtf8(w.zhCN);
        }
    }
    return {};
}

QPixmap SkinPainter::paint(const QString& name, SkinLibrary::State state, const QSize& wanted) const
{
    // An empty wanted size means the table's own size. The pixmap starts transparent so round and
    // rounded skins keep clear corners.
    const QSize extent = wanted.isEmpty() ? size(name) : wanted;
    QPixmap image(extent);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect r(QPoint(0, 0), extent);
    bool isNumber = false;
    // Numeric names go to the pager first. The word buttons and the two person buttons are tested
    // before the general "dlg_btn_" prefix, which would otherwise draw them as glyph buttons. A
    // name no branch claims falls through to backdrop.
    const int bitmap = name.toInt(&isNumber);
    if (isNumber)
        pagerButton(p, r, bitmap);
    else if (name == QLatin1String("dlg_btn_login") || name == QLatin1String("dlg_btn_loginout")
             || name == QLatin1String("dlg_btn_regist"))
        textButton(p, r, word(name), state);
    else if (name == QLatin1String("dlg_btn_info_man"))
        person(p, r, state == SkinLibrary::State::Hover ? kTealDark : QColor(0x2B, 0x6C, 0xB0));
    else if (name == QLatin1String("dlg_btn_info_woman"))
        person(p, r, state == SkinLibrary::State::Hover ? kTealDark : QColor(0xC8, 0x4B, 0x8A));
    else if (name.startsWith(QLatin1String("dlg_btn_")))
        glyphButton(p, r, name, state);
    else if (ToolbarSkins::knows(name))
        ToolbarSkins::paint(p, r, name, state);
    else if (name == QLatin1String("important"))
        important(p, r);
    else if (name == QLatin1String("logo"))
        logo(p, r, true);
    else
        backdrop(p, r, name);
    return image;
}

void SkinPainter::band(QPainter& p, const QRect& r) const
{
    // The gradient runs from r's top to its bottom, so every band shades the same whatever its
    // height.
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, kTealTop);
    gradient.setColorAt(1, kTealBottom);
    p.fillRect(r, gradient);
}

void SkinPainter::textButton(QPainter& p, const QRect& r, const QString& text, SkinLibrary::State state) const
{
    // The box is inset by 1.5 so the 1-pixel pen is not clipped at the image edge.
    const QRectF box = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
    // Normal and Disabled keep the faint white fill; hover brightens it and pressed darkens it.
    // Only the text colour marks Disabled.
    QColor fill(255, 255, 255, 40);
    if (state == SkinLibrary::State::Hover)
        fill = QColor(255, 255, 255, 90);
    else if (state == SkinLibrary::State::Pressed)
        fill = QColor(0, 0, 0, 40);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 4, 4);
    p.setPen(state == SkinLibrary::State::Disabled ? QColor(220, 220, 220) : Qt::white);
    p.setFont(skinFont(13, true));
    p.drawText(r, Qt::AlignCenter, text);
}

void SkinPainter::glyphButton(QPainter& p, const QRect& r, const QString& name, SkinLibrary::State state) const
{
    // Normal and Disabled draw only the glyph on a transparent ground. On hover the close button
    // turns red and the others lighten, and pressing darkens either one further.
    if (state == SkinLibrary::State::Hover || state == SkinLibrary::State::Pressed) {
        const bool close = name == QLatin1String("dlg_btn_close");
        QColor fill = close ? QColor(0xE0, 0x4F, 0x4F) : QColor(255, 255, 255, 70);
        if (state == SkinLibrary::State::Pressed)
            fill = fill.darker(120);
        p.fillRect(r, fill);
    }
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Glyph offsets are measured from the centre, so glyphs stay centred at any button size.
    const QPointF c = QRectF(r).center();
    if (name == QLatin1String("dlg_btn_close")) {
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
    } else if (name == QLatin1String("dlg_btn_mix")) {
        p.drawLine(c + QPointF(-6, 4), c + QPointF(6, 4));
    } else if (name == QLatin1String("dlg_btn_max")) {
        p.drawRect(QRectF(c + QPointF(-6, -5), QSizeF(12, 10)));
    } else if (name == QLatin1String("dlg_btn_normal")) {
        // The restore glyph is a small front window plus the visible edges of one behind it,
        // reaching up and to the right.
        p.drawRect(QRectF(c + QPointF(-6, -2), QSizeF(9, 8)));
        p.drawPolyline(QPolygonF{c + QPointF(-3, -2), c + QPointF(-3, -5), c + QPointF(6, -5), c + QPointF(6, 3),
                                 c + QPointF(3, 3)});
    } else if (name == QLatin1String("dlg_btn_help")) {
        p.drawEllipse(c, 7, 7);
        p.setFont(skinFont(11, true));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    }
}

void SkinPainter::pagerButton(QPainter& p, const QRect& r, int bitmap) const
{
    // 571-573 first, 574-576 previous, 577-579 next, 580-582 last; within each, normal/over/pressed.
    const int button = (bitmap - 571) / 3;
    // For example, 578 gives 7/3 = button 2 (next) and 7%3 = state 1 (mouse over).
    const int state = (bitmap - 571) % 3;
    // Fills are indexed by state: white, pale teal for mouse over, and the band's bottom teal for
    // pressed. The arrow is grey-blue only in the normal state.
    const QColor fills[] = {Qt::white, QColor(0xE3, 0xF6, 0xF8), kTealBottom};
    p.fillRect(r, fills[state]);
    p.setPen(Qt::NoPen);
    p.setBrush(state == 0 ? QColor(0x5A, 0x7A, 0x96) : kTealDark);
    const QPointF c = QRectF(r).center();
    const bool forward = button >= 2;
    // First and last (buttons 0 and 3) add a bar beyond the arrow tip, so their arrow moves back
    // 1.5 pixels against its direction to keep the pair centred.
    const bool toEnd = button == 0 || button == 3;
    const qreal dir = forward ? 1 : -1;
    const qreal shift = toEnd ? dir * -1.5 : 0;
    // The tip lies 4 pixels ahead of centre in the direction dir, and the 10-pixel base lies 3
    // pixels behind.
    QPolygonF arrow{c + QPointF(shift + dir * 4, 0), c + QPointF(shift - dir * 3, -5), c + QPointF(shift - dir * 3, 5)};
    p.drawPolygon(arrow);
    // The bar is 2 wide and 10 high, leaving a 0.5-pixel gap beyond the tip on the side the arrow
    // points.
    if (toEnd)
        p.drawRect(QRectF(c.x() + shift + dir * 4 + (forward ? 0.5 : -2.5), c.y() - 5, 2, 10));
}

void SkinPainter::person(QPainter& p, const QRect& r, const QColor& colour) const
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A white disc inset by 1 comes first, then the head and the shoulders in the colour. The
    // shoulder path closes along its bottom edge, 11 pixels below centre.
    p.drawEllipse(QRectF(r).adjusted(1, 1, -1, -1));
    p.setBrush(colour);
    const QPointF c = QRectF(r).center();
    p.drawEllipse(c + QPointF(0, -5), 5, 5);
    QPainterPath body;
    body.moveTo(c + QPointF(-9, 11));
    body.cubicTo(c + QPointF(-9, 0), c + QPointF(9, 0), c + QPointF(9, 11));
    body.closeSubpath();
    p.drawPath(body);
}

void SkinPainter::logo(QPainter& p, const QRect& r, bool light) const
{
    // A heart-beat trace in a rounded square, then the product name.
    const QRectF mark(r.left() + 2, r.top() + (r.height() - 26) / 2.0, 26, 26);
    // The mark is a 26-pixel square 2 pixels in from the left and centred vertically; in the
    // 32-high logo it starts at y 3.
    p.setPen(Qt::NoPen);
    // light gives a white mark with a teal trace and white text; otherwise the colours swap to a
    // teal mark with a white trace and teal text.
    p.setBrush(light ? QColor(255, 255, 255) : kTealDark);
    p.drawRoundedRect(mark, 6, 6);
    p.setPen(QPen(light ? kTealDark : Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF o = mark.topLeft();
    p.drawPolyline(QPolygonF{o + QPointF(3, 14), o + QPointF(9, 14), o + QPointF(12, 6), o + QPointF(15, 21),
                             o + QPointF(18, 12), o + QPointF(23, 12)});
    p.setPen(light ? Qt::white : kTealDark);
    p.setFont(skinFont(18, true));
    // The name fills the remaining width, starting 8 pixels right of the mark.
    p.drawText(QRectF(mark.right() + 8, r.top(), r.width() - mark.width() - 10, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvito365"));
}

void SkinPainter::important(QPainter& p, const QRect& r) const
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF2, 0x9B, 0x1D));
    p.drawEllipse(QRectF(r).adjusted(2, 2, -2, -2));
    p.setBrush(Qt::white);
    const QPointF c = QRectF(r).center();
    // The exclamation mark is a 15-high bar above centre and a dot 9 pixels below it.
    p.drawRoundedRect(QRectF(c.x() - 2.5, c.y() - 12, 5, 15), 2, 2);
    p.drawEllipse(QPointF(c.x(), c.y() + 9), 3, 3);
}

void SkinPainter::backdrop(QPainter& p, const QRect& r, const QString& name) const
{
    if (name == QLatin1String("warnbk")) {
        p.fillRect(r, Qt::white);
        // A white ground with a 30-pixel teal title band and a frame. The rectangle is shrunk by
        // one so the 1-pixel frame lies inside the image.
        band(p, QRect(r.left(), r.top(), r.width(), 30));
        p.setPen(kFrame);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (name == QLatin1String("key_show") || name == QLatin1String("header_bk")) {
        band(p, r);
    } else if (name == QLatin1String("footer_bk")) {
        p.fillRect(r, QColor(0xF4, 0xFA, 0xFB));
        p.setPen(QColor(0xC3, 0xC3, 0xC3));
        p.drawLine(r.topLeft(), r.topRight());
    } else if (name == QLatin1String("onloginbk")) {
        p.fillRect(r, Qt::white);
        band(p, QRect(r.left(), r.top(), r.width(), 70));
        // The logo sits at fixed pixels inside the 70-high band. The welcome text is
        // right-aligned, ending 20 pixels from the right edge.
        logo(p, QRect(20, 18, 220, 34), true);
        p.setPen(Qt::white);
        p.setFont(skinFont(14, false));
        p.drawText(QRect(r.width() - 200, 18, 180, 34), Qt::AlignRight | Qt::AlignVCenter,
                   word(QStringLiteral("welcome")));
        p.setPen(kFrame);
        // logo leaves a white brush set; without clearing it, the frame rectangle would paint over
        // the band and text.
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (name == QLatin1String("onlinebk")) {
        p.setPen(QColor(0xD6, 0xE6, 0xEE));
        p.setBrush(QColor(0xF7, 0xFC, 0xFD));
        // The half-pixel inset puts the 1-pixel border on whole pixels.
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    } else if (name == QLatin1String("logotel") || name == QLatin1String("telbanner")) {
        // Both skins share one look: the teal logo in the left 140 pixels and the hotline text
        // right-aligned in the rest.
        logo(p, QRect(r.left(), r.top(), 140, r.height()), false);
        p.setPen(kTealDark);
        p.setFont(skinFont(12, true));
        p.drawText(QRect(r.left() + 140, r.top(), r.width() - 140, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                   word(QStringLiteral("hotline")));
    }
}
