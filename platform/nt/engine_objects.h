// Objects of the stand-in graphics engine that a drawing call hands to a
// driver (paths, clip regions, brushes with their colour translation,
// bitmaps, transforms) and the host calls that build them. Each record begins
// with the structure the driver sees, so the driver's pointer is the record.
// Host-built objects are counted references: the band journal keeps them
// alive until the page has been played in every band (paths excepted: the
// journal keeps their points and plays them through a path view).
#pragma once
#include "platform/nt/winddi.h"

struct KVENG_DEVICE;

#define KVENG_TAG_PATH 0x50455654u     // "TVEP"
#define KVENG_TAG_CLIP 0x43455654u     // "TVEC"
#define KVENG_TAG_BRUSH 0x42455654u    // "TVEB"
#define KVENG_TAG_BITMAP 0x4D455654u   // "TVEM"
#define KVENG_TAG_XFORM 0x58455654u    // "TVEX"
#define KVENG_TAG_SURFACE 0x53455654u  // "TVES"

#define KVENG_XLATE_MAX 256        // entries of a colour translation table
#define KVENG_HATCH_SIZE 8         // standard hatch patterns are 8 x 8 dots
#define KVENG_FLATTEN_DEPTH 8      // at most 2^8 lines per flattened Bezier
#define KVENG_FLATTEN_TOLERANCE 4  // FIX units (a quarter dot) a flattened curve may stray

// ---------------------------------------------------------------- paths
// A run of points of one figure: lines, or Beziers (3 points a curve).
struct KVENG_SEG {
    BOOL bBezier;
    ULONG iFirst;  // index of the run's first point in the path's point array
    ULONG c;
};

struct KVENG_FIGURE {
    ULONG iStart;  // index of the start point
    ULONG iFirstSeg;
    ULONG cSeg;
    BOOL bClosed;
};

struct KVENG_PATH {
    PATHOBJ po;  // the driver's view; must stay first
    ULONG tag;
    LONG cRef;
    BOOL bEngineOwned;  // made by CLIPOBJ_ppoGetPath: the driver deletes it with EngDeletePath
    BOOL bView;         // a view over arrays it does not own (KvEngPathViewInit)
    POINTFIX* aptfx;
    ULONG cpt, cptMax;
    KVENG_SEG* aseg;
    ULONG cseg, csegMax;
    KVENG_FIGURE* afig;
    ULONG cfig, cfigMax;
    ULONG cptChunk;  // most points in one PATHDATA record, 0 = a whole run a record
    // PATHOBJ_bEnum state
    ULONG iEnumFig, iEnumItem, iEnumOff;
    // PATHOBJ_bEnumClipLines state
    struct KVENG_CLIPLINES* pcl;
    KVENG_PATH* pFlat;  // the same path with its curves flattened, made on demand
};

// Starts an empty path (one reference).
KV_PLATFORM_API KVENG_PATH* KvEngCreatePath();
// Adds a reference; returns the path.
KV_PLATFORM_API KVENG_PATH* KvEngRetainPath(KVENG_PATH* ppath);
// Drops a reference; the last one frees the path.
KV_PLATFORM_API void KvEngReleasePath(KVENG_PATH* ppath);
// Starts a figure at a point in 28.4 FIX.
KV_PLATFORM_API BOOL KvEngPathMoveTo(KVENG_PATH* ppath, FIX x, FIX y);
// Adds lines from the current point through each point.
KV_PLATFORM_API BOOL KvEngPathLinesTo(KVENG_PATH* ppath, ULONG c, const POINTFIX* apt);
KV_PLATFORM_API BOOL KvEngPathLineTo(KVENG_PATH* ppath, FIX x, FIX y);
// Adds one cubic Bezier from the current point (two control points and the end).
KV_PLATFORM_API BOOL KvEngPathBezierTo(KVENG_PATH* ppath, const POINTFIX apt[3]);
// Closes the current figure; a line or curve added afterwards opens a new
// figure at the closed figure's start point.
KV_PLATFORM_API BOOL KvEngPathClose(KVENG_PATH* ppath);
// Most points per enumeration record (0: one record per run of lines or curves).
KV_PLATFORM_API void KvEngPathSetChunk(KVENG_PATH* ppath, ULONG cpt);
// The chunk size every path made from now on starts with (engine paths and
// flattened copies included); the ledger reset puts it back to 0.
KV_PLATFORM_API void KvEngSetDefaultChunk(ULONG cpt);
// The path with its Beziers replaced by lines (kept with the path; not a new reference).
KV_PLATFORM_API KVENG_PATH* KvEngPathFlattened(KVENG_PATH* ppath);
// TRUE when the path holds a Bezier curve.
KV_PLATFORM_API BOOL KvEngPathHasCurves(const KVENG_PATH* ppath);
// Number of host and engine paths alive.
KV_PLATFORM_API LONG KvEngPathsLive();
// A path record over point, run and figure arrays kept elsewhere (the band
// journal's copy of a path as it came): enumerated, bounded and flattened as
// any path, never added to, never freed and not counted live. The arrays hold
// the points, runs and figures as a path of cpt, cseg and cfig had them (run
// and figure indices into apt); fl and cCurves are the path's PATHOBJ fields.
KV_PLATFORM_API void KvEngPathViewInit(KVENG_PATH* pview, FLONG fl, ULONG cCurves, const POINTFIX* apt, ULONG cpt,
                                       const KVENG_SEG* aseg, ULONG cseg, const KVENG_FIGURE* afig, ULONG cfig,
                                       ULONG cptChunk);
// Frees what enumeration and flattening made for a view; the view is then unused.
KV_PLATFORM_API void KvEngPathViewEnd(KVENG_PATH* pview);

// ---------------------------------------------------------------- clip regions
struct KVENG_CLIP {
    CLIPOBJ co;  // must stay first
    ULONG tag;
    LONG cRef;
    RECTL* arcl;  // the region's disjoint rectangles (none for a trivial clip)
    ULONG crcl;
    ULONG* aiOrder;  // enumeration order chosen by CLIPOBJ_cEnumStart
    ULONG iEnum;
    BOOL bEnumStarted;
};

// A trivial clip whose bounds are the whole surface.
KV_PLATFORM_API KVENG_CLIP* KvEngCreateClipTrivial(SIZEL sizlSurface);
// A region of rectangles (given disjoint); one rectangle makes a rectangular
// clip, more a complex one; empty rectangles are dropped.
KV_PLATFORM_API KVENG_CLIP* KvEngCreateClip(const RECTL* arcl, ULONG c);
KV_PLATFORM_API KVENG_CLIP* KvEngRetainClip(KVENG_CLIP* pclip);
KV_PLATFORM_API void KvEngReleaseClip(KVENG_CLIP* pclip);
// The region cut to a rectangle (a new clip); a trivial clip stays trivial
// when the rectangle holds the whole surface.
KV_PLATFORM_API KVENG_CLIP* KvEngClipIntersect(const KVENG_CLIP* pclip, const RECTL* prcl, SIZEL sizlSurface);
// TRUE when the region holds no dot.
KV_PLATFORM_API BOOL KvEngClipIsEmpty(const KVENG_CLIP* pclip);
KV_PLATFORM_API LONG KvEngClipsLive();
// The dots inside a path (figures closed; even-odd, or winding when asked) that
// lie inside a clip region, as a region of disjoint rectangles: what the
// engine paints when a driver does not fill a path itself. A dot is inside
// when its centre is.
KV_PLATFORM_API KVENG_CLIP* KvEngPathRegion(KVENG_PATH* ppath, BOOL bWinding, const KVENG_CLIP* pclip);

// ---------------------------------------------------------------- bitmaps
struct KVENG_BITMAP {
    SURFOBJ so;  // must stay first
    ULONG tag;
    LONG cRef;
    BYTE* pjBits;
};

// Row pitch of a bitmap row: padded to whole 32-bit words.
KV_PLATFORM_API LONG KvEngBitmapPitch(ULONG iFormat, LONG cx);
// A bitmap of cx x cy in a BMF_ format; pv holds cy rows of KvEngBitmapPitch
// bytes, top row first (or null for zeros); bTopDown chooses the memory row
// order. For BMF_JPEG and BMF_PNG pv holds cjData bytes of the image.
KV_PLATFORM_API KVENG_BITMAP* KvEngCreateBitmap(ULONG iFormat, LONG cx, LONG cy, BOOL bTopDown, const void* pv,
                                                ULONG cjData);
KV_PLATFORM_API KVENG_BITMAP* KvEngRetainBitmap(KVENG_BITMAP* pbm);
KV_PLATFORM_API void KvEngReleaseBitmap(KVENG_BITMAP* pbm);
KV_PLATFORM_API LONG KvEngBitmapsLive();

// ---------------------------------------------------------------- colour translation
struct KVENG_XLATE {
    XLATEOBJ xo;  // must stay first
    ULONG aul[KVENG_XLATE_MAX];
};

// A trivial translation (no table) or a table of device colours (0x00RRGGBB,
// source palette type PAL_RGB).
KV_PLATFORM_API void KvEngXlateInit(KVENG_XLATE* px, const ULONG* aulColors, ULONG c);
// The source palette type of a translation: PAL_INDEXED, PAL_BITFIELDS, PAL_RGB or PAL_BGR.
KV_PLATFORM_API void KvEngXlateSetType(KVENG_XLATE* px, USHORT iSrcType);
// A COLORREF (0x00BBGGRR) as a colour of the PAL_BGR device palette (0x00RRGGBB).
KV_PLATFORM_API ULONG KvEngDeviceColor(COLORREF cr);

// ---------------------------------------------------------------- brushes
#define KVENG_BRUSH_SOLID 0
#define KVENG_BRUSH_HATCH 1
#define KVENG_BRUSH_PATTERN 2

struct KVENG_BRUSH {
    BRUSHOBJ bo;  // must stay first
    ULONG tag;
    LONG cRef;
    ULONG iKind;
    ULONG iHatch;              // 0-5 standard hatch, HS_DDI_MAX for a pattern brush
    KVENG_BITMAP* pbmPattern;  // hatch pattern or the caller's pattern bitmap
    KVENG_XLATE xlate;
    KVENG_DEVICE* pdev;  // device whose driver realizes the brush
    PVOID pvAlloc;       // block of BRUSHOBJ_pvAllocRbrush
    ULONG cRealize;      // calls of DrvRealizeBrush made for this brush
};

// A solid brush of a device colour (0x00RRGGBB).
KV_PLATFORM_API KVENG_BRUSH* KvEngCreateSolidBrush(ULONG iColor);
// A standard hatch (HS_HORIZONTAL .. HS_DIAGCROSS) of a hatch colour on a background colour.
KV_PLATFORM_API KVENG_BRUSH* KvEngCreateHatchBrush(ULONG iHatch, ULONG iColorHatch, ULONG iColorBack);
// A pattern brush of a bitmap and its colour table (1 bpp: colour of 0 bits, colour of 1 bits; none for 24/32 bpp).
KV_PLATFORM_API KVENG_BRUSH* KvEngCreatePatternBrush(KVENG_BITMAP* pbm, const ULONG* aulColors, ULONG cColors);
KV_PLATFORM_API KVENG_BRUSH* KvEngRetainBrush(KVENG_BRUSH* pbr);
KV_PLATFORM_API void KvEngReleaseBrush(KVENG_BRUSH* pbr);
// Ties a brush to the device whose driver realizes it.
KV_PLATFORM_API void KvEngBrushSetDevice(KVENG_BRUSH* pbr, KVENG_DEVICE* pdev);
KV_PLATFORM_API LONG KvEngBrushesLive();

// ---------------------------------------------------------------- transforms
struct KVENG_XFORM {
    XFORMOBJ xo;  // must stay first
    ULONG tag;
    LONG cRef;
    XFORML m;
};

// A transform of a matrix (null: identity).
KV_PLATFORM_API KVENG_XFORM* KvEngCreateXform(const XFORML* pm);
KV_PLATFORM_API KVENG_XFORM* KvEngRetainXform(KVENG_XFORM* pxf);
KV_PLATFORM_API void KvEngReleaseXform(KVENG_XFORM* pxf);
KV_PLATFORM_API LONG KvEngXformsLive();

// ---------------------------------------------------------------- line attributes
#define KVENG_STYLE_MAX 16  // style entries a journal copy keeps

// Pen styles the host turns into cosmetic style arrays.
#define KVENG_PEN_SOLID 0
#define KVENG_PEN_DASH 1
#define KVENG_PEN_DOT 2
#define KVENG_PEN_DASHDOT 3
#define KVENG_PEN_DASHDOTDOT 4

// Line attributes with room for their own style array.
struct KVENG_LINEATTRS {
    LINEATTRS la;
    FLOAT_LONG aStyle[KVENG_STYLE_MAX];
};

// Cosmetic line attributes of a pen style and a width in dots (0 or 1: one dot);
// a width above one dot makes a geometric line with round joins and caps.
KV_PLATFORM_API void KvEngLineAttrsInit(KVENG_LINEATTRS* pkla, ULONG iPenStyle, LONG lWidth);
// Copies line attributes and their style array into pkla (at most KVENG_STYLE_MAX entries).
KV_PLATFORM_API void KvEngLineAttrsCopy(KVENG_LINEATTRS* pkla, const LINEATTRS* pla);

// ---------------------------------------------------------------- device surfaces
struct KVENG_SURFACE {
    SURFOBJ so;  // must stay first
    ULONG tag;
    FLONG flHooks;  // hooks of EngAssociateSurface
    BOOL bAssociated;
    BOOL bBanding;  // marked by EngMarkBandingSurface
};

// The surface record of a handle EngCreateDeviceSurface returned, or null.
KV_PLATFORM_API KVENG_SURFACE* KvEngSurfaceFromHandle(HSURF hsurf);
KV_PLATFORM_API LONG KvEngSurfacesLive();
KV_PLATFORM_API LONG KvEngPalettesLive();
