#include "FuzzScriptElement.h"

#include <cmath>
#include <utility>
#include <vector>

#include "FuzzMaterials.h"

namespace zqfuzz {

using namespace ZQ_Common;

namespace {

std::vector<CZQPointDouble> Path(FuzzInput& in, uint32_t maxPoints, CZQPointDouble (*point)(void*, FuzzInput&),
                                 void* self) {
    std::vector<CZQPointDouble> points(in.Below(maxPoints + 1));
    for (CZQPointDouble& p : points) p = point(self, in);
    return points;
}

// One selector in eight gives any unsigned value, the others 0 to 15.
unsigned int Width(FuzzInput& in) { return in.Byte() % 8 == 0 ? in.UInt() : in.Below(16); }

/// n, or sometimes anything up to n: zero and negative counts included.
int SignedCount(FuzzInput& in, size_t n) {
    // The result never exceeds n, so a callee is not told of more elements than the array holds.
    // With n = 5, a drawn int32 maximum becomes 5 while -1 stays -1.
    const int whole = static_cast<int>(n);
    if (in.Byte() % 8 != 0) return whole;
    const int v = in.Int();
    return v < whole ? v : whole;
}

// Zero to eight lengths, each with one chance in four of being any int32, zero and negatives
// included, and otherwise 0 to 29.
std::vector<int> Dashes(FuzzInput& in) {
    std::vector<int> dashes(in.Below(9));
    for (int& d : dashes) d = in.Byte() % 4 == 0 ? in.Int() : static_cast<int>(in.Below(30));
    return dashes;
}

std::vector<int> GapColours(FuzzInput& in) {
    std::vector<int> colours(in.Below(4));
    for (int& c : colours) c = static_cast<int>(MakeColour(in));
    return colours;
}

// An odd byte gives any double, NaN and infinities included, and an even one a whole number from 0
// to 49.
double Phase(FuzzInput& in) { return in.Byte() % 2 ? in.Double() : in.Below(50); }

}  // namespace

FuzzScriptElement::FuzzScriptElement(std::string script, size_t* budget)
    : m_script(std::move(script)), m_budget(budget) {}

// An empty path still costs 1, so operations without points also use up the budget. A refusal
// leaves the budget as it was: with 5 left, a path of 8 is refused but a later one of 5 still
// passes.
bool FuzzScriptElement::Spend(size_t points) {
    const size_t cost = points > 0 ? points : 1;
    if (*m_budget < cost) return false;
    *m_budget -= cost;
    return true;
}

// Six selectors in eight stay within one span of the centre on either axis. The other two can give
// NaN or infinity, since Near itself sometimes defers to Double. On exhausted input the result is
// the centre minus one full span on both axes.
CZQPointDouble FuzzScriptElement::Point(FuzzInput& in) {
    switch (in.Byte() % 8) {
        case 6: {
            // x is read in its own statement because C++ does not fix the order in which arguments
            // are evaluated. Two reads inside the call could swap x and y between compilers and
            // make a saved input behave differently.
            const double x = in.Double();
            return CZQPointDouble(x, in.Double());
        }
        case 7: {
            // Far off the screen, but finite.
            const double x = in.Near(m_centreX, 1e6 * m_spanX);
            return CZQPointDouble(x, in.Near(m_centreY, 1e6 * m_spanY));
        }
        default: {
            // Across twice the screen around the centre.
            const double x = m_centreX + (in.U16() / 65535.0 - 0.5) * 2.0 * m_spanX;
            return CZQPointDouble(x, m_centreY + (in.U16() / 65535.0 - 0.5) * 2.0 * m_spanY);
        }
    }
}

void FuzzScriptElement::Render(CZQMapRender* render, CZQRect*) {
    CZQMapView* view = render->MapView();
    const CZQPointDouble c = view->Center();
    m_centreX = c.x;
    m_centreY = c.y;
    // The screen's geographic size; a hostile scale falls back to one unit.
    m_spanX = std::fabs(view->ScaleX()) * view->Width();
    // Scales may be negative, so the absolute value is taken to get a size.
    m_spanY = std::fabs(view->ScaleY()) * view->Height();
    // A zero span would collapse the ordinary points onto the centre, and a non-finite one would
    // leave no ordinary points at all.
    if (!std::isfinite(m_spanX) || m_spanX == 0.0) m_spanX = 1.0;
    if (!std::isfinite(m_spanY) || m_spanY == 0.0) m_spanY = 1.0;
    if (!std::isfinite(m_centreX)) m_centreX = 0.0;
    if (!std::isfinite(m_centreY)) m_centreY = 0.0;
    m_extent = static_cast<int32_t>(view->Width() > view->Height() ? view->Width() : view->Height());
    // MakeRect computes 2 * extent + 2 in int32 and Coord needs a positive span, so sizes outside
    // 1 to 4096 are replaced. At 4096 the span is 12289, well within the 16 bits Coord draws.
    if (m_extent <= 0 || m_extent > 4096) m_extent = 64;
    // The reader is new for each call, so every render replays the script from its first byte,
    // with whatever budget the earlier ones left.
    FuzzInput in(reinterpret_cast<const uint8_t*>(m_script.data()), m_script.size());
    // An operation cut short by the end of the script still runs, its remaining arguments read as
    // zeros.
    for (int op = 0; op < kMaxOps && !in.Done(); ++op) RunOne(in, *render);
}

// Decodes and performs one operation. Drawing cases read all their arguments before calling Spend,
// so a refused draw consumes the same bytes as an accepted one and later operations keep their
// meaning. Keep that order when adding a case. Repeated case labels give images and text four
// selectors in twenty each.
void FuzzScriptElement::RunOne(FuzzInput& in, CZQMapRender& r) {
    // The lambda captures nothing, which is what lets it convert to the function pointer Path
    // expects; the element travels as self.
    auto point = [](void* self, FuzzInput& i) { return static_cast<FuzzScriptElement*>(self)->Point(i); };
    switch (in.Byte() % 20) {
        case 0: {
            std::vector<CZQPointDouble> p = Path(in, kMaxPoints, point, this);
            const unsigned int width = Width(in);
            const unsigned long colour = MakeColour(in);
            if (Spend(p.size())) r.Polyline(p.data(), static_cast<unsigned int>(p.size()), width, colour);
            break;
        }
        case 1: {
            std::vector<CZQPointDouble> p = Path(in, kMaxPoints, point, this);
            const unsigned int width = Width(in);
            const unsigned long colour = MakeColour(in);
            if (Spend(p.size())) r.PolylineBound(p.data(), static_cast<unsigned int>(p.size()), width, colour);
            break;
        }
        case 2: {
            const CZQPointDouble a = Point(in), b = Point(in);
            const unsigned int width = Width(in);
            const unsigned long colour = MakeColour(in);
            if (Spend(2)) r.Line(a, b, width, colour);
            break;
        }
        case 3: {
            const CZQPointDouble a = Point(in), b = Point(in);
            const unsigned int width = Width(in);
            const unsigned long colour = MakeColour(in);
            CZQRect clip = MakeRect(in, m_extent);
            if (Spend(2)) r.Line(a, b, width, colour, &clip);
            break;
        }
        case 4: {
            std::vector<CZQPointDouble> p = Path(in, kMaxPoints, point, this);
            const unsigned long colour = MakeColour(in);
            if (Spend(p.size())) r.Polygon(p.data(), static_cast<unsigned int>(p.size()), colour);
            break;
        }
        case 5: {
            std::vector<CZQPointDouble> p = Path(in, kMaxPoints, point, this);
            const int count = SignedCount(in, p.size());
            const int width = in.Byte() % 8 == 0 ? in.Int() : static_cast<int>(in.Below(10));
            std::vector<int> dashes = Dashes(in);
            // With no dashes this is zero or negative, so the null pointer passed for an empty
            // list never comes with a positive count. The same holds for the gaps.
            const int dashCount = SignedCount(in, dashes.size());
            std::vector<int> gaps = GapColours(in);
            const int gapCount = SignedCount(in, gaps.size());
            const unsigned long colour = MakeColour(in);
            const double phase = Phase(in);
            if (Spend(p.size()))
                r.DrawDashedline(p.data(), count, width, dashes.empty() ? nullptr : dashes.data(), dashCount,
                                 gaps.empty() ? nullptr : gaps.data(), gapCount, colour, phase);
            break;
        }
        case 6: {
            const CZQPointDouble a = Point(in), b = Point(in);
            const int width = in.Byte() % 8 == 0 ? in.Int() : static_cast<int>(in.Below(10));
            std::vector<int> dashes = Dashes(in);
            const int dashCount = SignedCount(in, dashes.size());
            std::vector<int> gaps = GapColours(in);
            const int gapCount = SignedCount(in, gaps.size());
            const unsigned long colour = MakeColour(in);
            const double phase = Phase(in);
            CZQRect clip = MakeRect(in, m_extent);
            if (Spend(2))
                r.DrawDashedline(a, b, width, dashes.empty() ? nullptr : dashes.data(), dashCount,
                                 gaps.empty() ? nullptr : gaps.data(), gapCount, colour, phase, &clip);
            break;
        }
        case 7:
        case 8:
        case 9:
        case 10: {
            const uint8_t which = in.Byte() % 4;
            CZQPointDouble at = Point(in);
            CPixelBuffer image = MakeImage(in);
            // Source edges usually fall between -24 and 48 while image sides reach 21 at most, so
            // the source often reaches past the image.
            CZQRect source = MakeRect(in, 24), clip = MakeRect(in, m_extent);
            // Bit 0 drops the source rectangle and bit 1 the clip, which matters just for form 2.
            const uint8_t nulls = in.Byte();
            CZQRect* src = nulls & 1 ? nullptr : &source;
            if (!Spend(1)) break;
            if (which == 0) r.DrawImageBottomCenter(at, &image, src);
            if (which == 1) r.DrawImageRightCenter(at, &image, src);
            if (which == 2) r.DrawImageCenter(at, &image, src, nulls & 2 ? nullptr : &clip);
            if (which == 3) r.DrawImageCenter(at, &image, src);
            break;
        }
        case 11: {
            CZQFont font = MakeFont(in);
            const std::wstring text = in.Text(16);
            std::vector<CZQPointDouble> p = Path(in, kMaxPoints, point, this);
            // The count may be smaller than the path but never larger, and the budget is charged
            // for the count, not for the points read.
            const unsigned int count = in.Below(static_cast<uint32_t>(p.size()) + 1);
            const unsigned int spacing = in.Byte() % 4 == 0 ? in.UInt() : in.Below(60);
            const unsigned int position = in.UInt();
            if (Spend(count)) r.DrawTextAlongLine(&font, text, p.data(), count, spacing, position);
            break;
        }
        case 12: {
            CPixelBuffer image = MakeImage(in);
            std::vector<CZQPointDouble> p = Path(in, kMaxPoints, point, this);
            // As for text along a line, a prefix of the path may be used, possibly none of it.
            const unsigned int count = in.Below(static_cast<uint32_t>(p.size()) + 1);
            const unsigned int spacing = in.Byte() % 4 == 0 ? in.UInt() : in.Below(60);
            const unsigned int turn = in.Byte() % 2 ? in.UInt() : 0;
            const unsigned int offset = in.Byte() % 4 == 0 ? in.UInt() : in.Below(20);
            const unsigned int transparency = in.Byte() % 2 ? in.UInt() : in.Below(256);
            const unsigned int position = in.UInt();
            if (Spend(count))
                r.DrawImageAlongLine(p.data(), count, &image, spacing, turn, offset, transparency, 0, position);
            break;
        }
        case 13:
        case 14:
        case 15:
        case 16: {
            const uint8_t form = in.Byte() % 4;
            CZQFont font = MakeFont(in);
            CZQRect rect = MakeRect(in, m_extent);
            const AlignType align = static_cast<AlignType>(in.Below(16));
            std::wstring wide = in.Text(16);
            // Any bytes for the narrow forms, invalid UTF-8 included.
            std::string narrow;
            // Just the narrow forms consume these bytes, at most 23 of them, so the form decides
            // where the next read starts.
            if (form == 1 || form == 2) narrow = in.Bytes(in.Below(24));
            // The repeat uses the wide text whichever form came first, so after a narrow form it
            // draws different text.
            const bool again = in.Bool();
            // Charged for two draws whether or not the repeat was chosen.
            if (!Spend(2)) break;
            if (form == 0) r.DrawTextW(rect, wide, &font, align);
            if (form == 1) r.DrawTextW(rect, narrow, &font, align);
            if (form == 2) {
                // The pointer form passes no length, so the text ends at this zero or at an
                // earlier one among the bytes read.
                narrow.push_back('\0');
                r.DrawTextW(rect, &narrow[0], &font, align);
            }
            if (form == 3) r.DrawTextW(rect, &wide[0], &font, align);
            // The rectangle stays moved: drawing it again moves it again.
            if (again) r.DrawTextW(rect, wide, &font, align);
            break;
        }
        case 17: {
            CPixelBuffer image = MakeImage(in);
            CZQRect dest = MakeRect(in, m_extent), source = MakeRect(in, 24);
            // Bit 0 drops the destination and bit 1 the source, so all four combinations of null
            // and given occur.
            const uint8_t nulls = in.Byte();
            if (Spend(1)) r.DrawImage(nulls & 1 ? nullptr : &dest, &image, nulls & 2 ? nullptr : &source);
            break;
        }
        case 18: {
            // One selector in four allows any int32 offset; the others stay within 20 pixels
            // either way. Changing the offset costs no budget.
            const bool wild = in.Byte() % 4 == 0;
            const int x = wild ? in.Int() : static_cast<int>(in.Below(41)) - 20;
            const int y = wild ? in.Int() : static_cast<int>(in.Below(41)) - 20;
            r.SetOffset(x, y);
            break;
        }
        // Reached by selector 19 alone, and free of charge like the offset, so these calls go on
        // after the budget is gone.
        default: {
            if (in.Bool()) {
                r.ClearColor(MakeColour(in));
            } else {
                // A host may re-announce the scroll mid-frame.
                const int dx = in.Int(), dy = in.Int();
                r.SetCutType(dx, dy);
                r.MoveDirection();
            }
            break;
        }
    }
}

}  // namespace zqfuzz
