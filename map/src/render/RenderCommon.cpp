#include "RenderCommon.h"

#include "ZQPoint.h"
#include "ZQTrunc.h"

namespace ZQ_Common {
namespace render {

// -------------------------------------------------------------------- images

CZQRect ImageRect(const tagPOINT& p, const CZQRect& s, Anchor anchor) {
    const int64_t spanX = static_cast<int64_t>(s.right) - s.left;
    const int64_t spanY = static_cast<int64_t>(s.bottom) - s.top;
    const int64_t halfW = (spanX + 1) / 2;
    const int64_t halfH = (spanY + 1) / 2;
    int64_t left = 0;
    int64_t top = 0;
    switch (anchor) {
        case Anchor::BottomCenter:
            left = p.x - halfW;
            top = p.y - spanY;
            break;
        case Anchor::RightCenter:
            left = p.x - spanX;
            top = p.y - halfH;
            break;
        case Anchor::Center:
            left = p.x - halfW;
            top = p.y - halfH;
            break;
    }
    // Each edge saturates on its own. Saturating the left (top) edge first
    // and adding the span to the saturated value would slide the whole
    // rectangle towards the surface by the amount saturated, so that its
    // far edge, and with an origin the pixels drawn, would no longer be
    // those of the image; cut to the int32 range instead, every edge that
    // can be represented stays where the image's edge is.
    return CZQRect(ZQClamp32(left), ZQClamp32(top), ZQClamp32(left + spanX), ZQClamp32(top + spanY));
}

CZQRect SourceRect(CPixelBuffer* image, const CZQRect* source) { return source ? *source : image->GetRect(); }

void DrawImageAt(CGraphics* graphics, const tagPOINT& p, CPixelBuffer* image, const CZQRect* source, Anchor anchor) {
    CZQRect s = SourceRect(image, source);
    CZQRect dest = ImageRect(p, s, anchor);
    graphics->DrawImage(&dest, image, &s, nullptr);
}

void DrawImageCenterPinned(CGraphics* graphics, const tagPOINT& p, CPixelBuffer* image, const CZQRect* source,
                           const CZQRect* clip) {
    // The cut-off part is skipped by placing the image's source corner at
    // the unclipped destination corner and drawing only inside the clip.
    // Advancing the source instead would have to move it by exactly the
    // columns and rows cut off, and writing that into the caller's
    // rectangle would make a symbol drawn every frame creep and shrink; the
    // caller's source is therefore only read.
    CZQRect s = SourceRect(image, source);
    CZQRect dest = ImageRect(p, s, Anchor::Center);
    CZQRect drawn = dest;
    if (clip != nullptr) {
        CZQRect c = *clip;
        if (!CZQRect::Intersect(&drawn, &c, &dest)) return;
    }
    CZQPoint origin(static_cast<long>(dest.left), static_cast<long>(dest.top));
    graphics->DrawImage(&drawn, image, &s, &origin);
}

void SplitRing(const tagPOINT* in, int count, Axis axis, int32_t at, tagPOINT* low, int& lowCount, tagPOINT* high,
               int& highCount) {
    lowCount = 0;
    highCount = 0;
    if (count <= 0) return;
    // prev is always an input vertex, never a crossing.
    tagPOINT prev = in[0];
    bool prevHigh = Along(prev, axis) > at;
    for (int i = 1; i <= count; ++i) {
        const tagPOINT cur = i == count ? in[0] : in[i];
        const bool curHigh = Along(cur, axis) > at;
        if (prevHigh) {
            if (high) high[highCount++] = prev;
        } else {
            low[lowCount++] = prev;
        }
        // The crossing is only formed for an edge that crosses the line: an
        // edge along it never does, and there the divisor would be 0.
        if (prevHigh != curHigh) {
            const tagPOINT k = Crossing(prev, cur, axis, at);
            low[lowCount++] = k;
            if (high) high[highCount++] = k;
        }
        prev = cur;
        prevHigh = curHigh;
    }
}

}  // namespace render
}  // namespace ZQ_Common
