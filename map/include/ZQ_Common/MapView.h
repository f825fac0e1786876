// How the map is looked at: centre, scales, rotation, perspective.
#pragma once

#include "Matrix3D.h"
#include "ZQMapExport.h"
#include "ZQPlatform.h"
#include "ZQPointDouble.h"
#include "ZQRectDouble.h"

namespace ZQ_Common {

/// The view of one map: converts geographic points (Gp) to screen pixels
/// (Vp) and back, and projects the flat screen into the tilted perspective
/// view.
///
/// The flat transform is split in two: a matrix without translation (scale,
/// y flip, rotation) applied to absolute geographic coordinates and
/// truncated to whole pixels, and an integer offset bringing the centre to
/// the anchor pixel. A scroll only changes the offset.
///
/// Decisions where the arithmetic has no defined result:
/// - Before the first UpdateMatrix the matrices are the identity and the
///   offset, sine and cosine are 0 (View2DTo3D then puts every point on the
///   lower edge).
/// - Every double-to-int conversion (GpToVp, Gp2Vp, the integer
///   View2DTo3D) goes through ZQTrunc: toward zero, NaN to 0, saturating to
///   the int32 range.
/// - A scale of 0 makes the matrix elements infinite, or NaN where an
///   infinity meets a 0 of the rotation; NaN pixels become 0 and infinite
///   ones saturate. North up, every point then lands on the anchor.
/// - Coordinates whose flat pixel leaves the int32 range (±1e308, ±inf)
///   saturate there, and NaN counts as pixel 0; offset and anchor are then
///   applied in 64 bits and the result saturated again. The scroll in
///   UpdateMatrix and VpToGp's offset minus anchor are also formed in 64
///   bits, the offset saturating at the int32 limits.
/// - The integer View2DTo3D of a point on the eye line (depth 0) saturates
///   where the result is infinite and gives 0 where it is NaN (0 times
///   infinity); below the eye line it gives the mirrored finite values of
///   the formula. Lenth2Dto3D on the eye line is +infinity.
/// - GetViewRect of a view of width or height 0 takes the last pixel of the
///   empty axis to be its first (0), not 4294967295 from the unsigned wrap:
///   the rectangle has zero extent along that axis, as for a one-pixel axis.
class ZQ_MAP_API CZQMapView {
public:
    /// Centre (0, 0), scales 1, north up, top-down, anchor (width >> 1,
    /// height >> 1), tilt 30, magnification 3, width factor 4, eye distance 400.
    CZQMapView(unsigned int width, unsigned int height);
    /// Copy and assignment copy every field, matrices, offset, flags and
    /// cached sine and cosine included.
    CZQMapView(const CZQMapView& other);
    CZQMapView& operator=(const CZQMapView& other);
    ~CZQMapView();

    unsigned int Width() const;
    unsigned int Height() const;
    /// Stores the size only: the anchor stays and no rebuild is requested.
    void SetViewSize(unsigned int width, unsigned int height);

    double ScaleX() const;
    double ScaleY() const;
    /// Geographic units per pixel along screen x; requests a full rebuild.
    void ScaleX(double scale);
    void ScaleY(double scale);
    /// Both scales, without requesting a rebuild.
    void SetScaleXY(double sx, double sy);

    double Rotate() const;
    /// Rotation in radians (positive turns the map clockwise); no rebuild
    /// requested. (CZQMapCamera::Heading takes degrees, and the other way
    /// round: a heading of h degrees is the rotation −h · π / 180.)
    void Rotate(double radians);
    bool AlwaysNorth() const;
    /// When true the rotation is ignored; requests a full rebuild.
    void AlwaysNorth(bool on);

    CZQPointDouble Center() const;
    /// The geographic point shown at the anchor after the next full rebuild.
    void Center(const CZQPointDouble& center);
    void SetCenter(CZQPointDouble center);

    tagPOINT CenterOnScreen() const;
    /// Moves the anchor to p, requests a rebuild, and recomputes the offset
    /// with the current matrices so the centre shows at p at once.
    void CenterOnScreen(const tagPOINT& p);

    /// Perspective mode flag; SetMode requests nothing.
    bool GetMode() const;
    void SetMode(bool on);
    /// True when the next frame must be a full rebuild: perspective mode is
    /// on or a change is pending.
    bool IsDiffrentMode() const;

    /// Rebuilds the matrices and the cached sine and cosine of the tilt.
    /// (0, 0): full rebuild, the centre goes to the anchor. Otherwise a
    /// scroll: every point lands dx pixels further right and dy further down.
    void UpdateMatrix(int dx, int dy);
    /// trunc(matrix · gp) − offset + anchor: the matrix is applied to the
    /// absolute point and truncated before the offset is taken off.
    tagPOINT GpToVp(CZQPointDouble gp);
    /// GpToVp at sub-pixel precision, in 26.6 fixed point (1/64 pixel):
    /// (matrix · gp − offset − the offset's truncated fraction) × 64,
    /// truncated, plus the anchor × 64, saturated to the int32 range. The
    /// centre lands exactly on the anchor (a pixel corner), where GpToVp
    /// puts it up to a pixel off; scrolls keep the fraction, so what is
    /// drawn after one meets what was drawn before to the 1/64 pixel.
    tagPOINT GpToVpFixed(CZQPointDouble gp);
    /// The centre's position beyond the integer offset at the last full
    /// rebuild, in pixels (within (−1, 1), the sign of the offset's side of
    /// 0), which GpToVpFixed takes off with the offset.
    CZQPointDouble OffsetFraction() const;
    /// Where beyond an integer offset on `side` of 0 a centre must lie for a
    /// full rebuild to give that offset and keep `fraction` (an
    /// OffsetFraction component): its size on the side's sign, kept 1/1024
    /// pixel inside the pixel so that no rounding truncates to the
    /// neighbour; half a pixel for NaN.
    static double KeptFraction(double fraction, double side);
    /// Whether the host draws with sub-pixel placement (CZQMapRender::
    /// SetSubPixel); off by default. Only where a settled centre is put
    /// follows it (SettleFraction); GpToVp and GpToVpFixed do not.
    void SetSubPixel(bool on);
    bool SubPixel() const;
    /// The fraction a settled centre keeps beyond its integer offset, for
    /// KeptFraction: OffsetFraction with sub-pixel placement on, so that a
    /// settled frame meets the scrolled ones to the 1/64 pixel; off, half a
    /// pixel, the middle of the pixel the whole-pixel drawing keeps.
    CZQPointDouble SettleFraction() const;
    /// The inverse of GpToVp up to its truncations; nothing is truncated.
    CZQPointDouble VpToGp(CZQPointDouble vp);

    /// Tilt of the perspective view in degrees (default 30).
    double AngleOf3D() const;
    void AngleOf3D(double degrees);
    /// One degree less, while the tilt is above 28.
    void LookUp();
    /// One degree more, while the tilt is below 32.
    void OverLook();
    void Enlarged(int factor);
    void LengthEnlarged(int factor);
    /// A flat-screen pixel to its pixel in the tilted view.
    tagPOINT View2DTo3D(const tagPOINT& p);
    /// The same projection in doubles, without the truncation to pixels:
    /// where a flat-screen point lies in the tilted view (for a point on or
    /// below the eye line the values are those of the formula, not a
    /// picture point).
    CZQPointDouble View2DTo3D(CZQPointDouble p);
    /// A width in flat-screen pixels, drawn at the flat-screen point, to its
    /// width in the tilted view (never negative).
    double Lenth2Dto3D(double length, CZQPointDouble point);
    /// The terms View2DTo3D and Lenth2Dto3D are formed from, for a caller
    /// that projects many points with arithmetic of its own.
    struct PerspectiveTerms {
        double sin3D, cos3D;
        int viewDistance, enlarged, lengthEnlarged;
        unsigned int width, height;
    };
    PerspectiveTerms GetPerspectiveTerms() const;
    /// The terms GpToVp is formed from (the matrix of the last UpdateMatrix,
    /// its translation, the centre, the offset and the anchor), for a caller
    /// that converts many points with arithmetic of its own. Zeroed before
    /// it is filled, so two of them compare equal byte for byte exactly when
    /// their terms are the same.
    struct FlatTerms {
        double m00, m10, m20, m01, m11, m21;
        double centerX, centerY;
        tagPOINT viewOffset, centerOnScreen;
    };
    FlatTerms GetFlatTerms() const;

    /// The inverse of View2DTo3D: the flat-screen point whose projection is
    /// the perspective point p, in doubles and without truncation. A device
    /// point is a perspective point plus the renderer's offset, which the
    /// map object leaves at 0 (CZQMapCamera sets it to its Lift); so a tap
    /// in a perspective frame, less that offset, goes through this and then
    /// VpToGp to a geographic point.
    ///
    /// Defined for every row below the horizon (Horizon3D), also for rows
    /// below the picture's lower edge, whose ground lies between the flat
    /// screen's lower edge and the eye line. (That is for tilts up to 90,
    /// whose cosine is positive; past 90 the ground is seen above the
    /// horizon row instead, and the same depth test decides.) Returns false,
    /// and leaves `flat` alone, for a point on or above the horizon, where
    /// no ground is seen, and for any input or view that gives no finite
    /// answer: NaN or infinite coordinates, a view before its first
    /// UpdateMatrix, a magnification of 0. Like View2DTo3D it uses the
    /// sine and cosine of the last UpdateMatrix.
    bool View3DTo2D(CZQPointDouble p, CZQPointDouble& flat);
    /// The perspective row of the horizon, height / 2 − eye distance · tan
    /// tilt (with the tilt of the last UpdateMatrix): ground points approach
    /// it from below without reaching it. −infinity when the tilt's cosine
    /// is 0, NaN before the first UpdateMatrix.
    double Horizon3D();
    /// The geographic footprint of a perspective frame, for culling: the
    /// ground seen between the perspective rows `topRow` and the picture's
    /// lower edge (row 2 · (height >> 1), the image of the flat screen's
    /// lower edge, where the renderer cuts), across the columns 0 to width.
    /// Four corners, in the order of GetViewRect's corners: far left, near
    /// left, near right, far right. The projection maps straight lines to
    /// straight lines, so the quadrilateral is exact; its sides are not
    /// limited to 0..180.
    ///
    /// `topRow` defaults to 80, the perspective renderer's top cut row, above
    /// which labels and symbols along lines are not drawn. When the horizon
    /// lies below it (a large screen at a low tilt), the far edge is taken one
    /// whole row below the horizon instead, the farthest row whose ground is
    /// at a finite, bounded distance. Returns false, leaving `corners` alone,
    /// when no row is left or the view gives no finite answer.
    bool GetViewFootprint3D(CZQPointDouble corners[4], int topRow = 80);

    /// The geographic bounding rectangle of the flat screen's corner pixels,
    /// each component limited to 0..180 (wrong west of Greenwich and south
    /// of the equator); the same in perspective mode. GetViewFootprint3D and
    /// CZQMapCamera::VisibleArea are not limited.
    CZQRectDouble GetViewRect();

private:
    CZQMatrix3D GetMatrixGpToVp(const CZQPointDouble& center);
    CZQMatrix3D GetMatrixVpToGp(const CZQPointDouble& center);
    tagPOINT Gp2Vp(CZQPointDouble gp);
    CZQPointDouble Vp2Gp(CZQPointDouble vp);

    CZQPointDouble m_center;
    CZQMatrix3D m_matrixVpToGp;
    CZQMatrix3D m_matrixGpToVp;
    /// Whether m_matrixGpToVp has no turn (its off-diagonal terms are 0), so
    /// that Gp2Vp may leave their products out on a soft-float target: the
    /// same results, two multiplications and two additions fewer, which a
    /// processor without a floating-point unit pays as library calls for
    /// every point.
    bool m_unturned = false;
    double m_scaleX;
    double m_scaleY;
    double m_rotate;
    bool m_alwaysNorth;
    bool m_mode;
    tagPOINT m_centerOnScreen;
    tagPOINT m_viewOffset;
    /// What the truncation of m_viewOffset left of the centre's pixel at the
    /// last full rebuild (scrolls move by whole pixels and keep it), so that
    /// GpToVpFixed places the centre exactly on the anchor.
    CZQPointDouble m_offsetFraction;
    bool m_subPixel = false;
    bool m_dirty;
    unsigned int m_width;
    unsigned int m_height;
    double m_angleOf3D;
    double m_sin3D;
    double m_cos3D;
    int m_viewDistance;
    int m_enlarged;
    int m_lengthEnlarged;
};

}  // namespace ZQ_Common
