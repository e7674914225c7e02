// ICC fixture profiles written with Little CMS: identity tabulated curves of
// the entry counts asked for around a grid sampled from the given function,
// saved as a v2 output profile (lut16 tags) or a v4 one.
#include "tests/render/raster/back_iccfixture.h"

#include <lcms2.h>

#include <cstring>

namespace {

// Spreads the entries evenly over 0..65535, rounding to nearest: 3 entries give 0, 32768, 65535.
// entries must be at least 2, because the step divides by entries - 1.
cmsToneCurve* IdentityCurve(int entries)
{
    std::vector<cmsUInt16Number> v(entries);
    for (int i = 0; i < entries; i++) v[i] = (cmsUInt16Number)((i * 65535.0) / (entries - 1) + 0.5);
    return cmsBuildTabulatedToneCurve16(nullptr, (cmsUInt32Number)entries, v.data());
}

cmsStage* Curves(int entries)
{
    cmsToneCurve* c[3] = {IdentityCurve(entries), IdentityCurve(entries), IdentityCurve(entries)};
    cmsStage* s = cmsStageAllocToneCurves(nullptr, 3, c);
    // The stage holds its own duplicates of the curves, so these three are freed here.
    for (cmsToneCurve* t : c) cmsFreeToneCurve(t);
    return s;
}

cmsInt32Number Sample(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const IccGridFn* fn = (const IccGridFn*)cargo;
    // Outputs start at 0, so a channel the grid function leaves alone samples as 0.
    uint16_t i[3] = {in[0], in[1], in[2]}, o[3] = {0, 0, 0};
    (*fn)(i, o);
    out[0] = o[0];
    out[1] = o[1];
    out[2] = o[2];
    // TRUE lets the sampling go on to the next node; 0 would stop it.
    return TRUE;
}

// Inserted stages belong to the pipeline, so the caller frees only the pipeline.
cmsPipeline* Lut(const IccTagPlan& t)
{
    cmsPipeline* p = cmsPipelineAlloc(nullptr, 3, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, (cmsUInt32Number)t.points, 3, 3, nullptr);
    if (!p || !clut) return nullptr;
    cmsStageSampleCLut16bit(clut, Sample, (void*)&t.grid, 0);
    // The order curves, grid, curves is the shape a lut16 tag can hold.
    cmsPipelineInsertStage(p, cmsAT_END, Curves(t.inEntries));
    cmsPipelineInsertStage(p, cmsAT_END, clut);
    cmsPipelineInsertStage(p, cmsAT_END, Curves(t.outEntries));
    return p;
}

uint32_t Be32(const std::vector<uint8_t>& p, size_t at)
{
    return (uint32_t)p[at] << 24 | (uint32_t)p[at + 1] << 16 | (uint32_t)p[at + 2] << 8 | p[at + 3];
}

}  // namespace

std::vector<uint8_t> MakeIccProfile(const IccProfilePlan& plan)
{
    static const cmsTagSignature sigs[3] = {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    // Set before any tag is written, since Little CMS picks the type of the B2A tags from the
    // version.
    cmsSetProfileVersion(h, plan.version);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigLabData);
    cmsSetHeaderRenderingIntent(h, plan.intent);
    bool ok = true;
    for (int i = 0; i < 3 && ok; i++) {
        if (!plan.tags[i].grid) continue;
        cmsPipeline* p = Lut(plan.tags[i]);
        ok = p && cmsWriteTag(h, sigs[i], p);
        // cmsWriteTag keeps its own duplicate, so the pipeline is freed whether or not the write
        // succeeded.
        if (p) cmsPipelineFree(p);
    }
    cmsUInt32Number n = 0;
    std::vector<uint8_t> bytes;
    // The first save, without a buffer, only reports the size; the second fills the bytes.
    if (ok && cmsSaveProfileToMem(h, nullptr, &n) && n) {
        bytes.resize(n);
        if (!cmsSaveProfileToMem(h, bytes.data(), &n)) bytes.clear();
    }
    cmsCloseProfile(h);
    return bytes;
}

IccGridFn ConstantGrid(uint16_t r, uint16_t g, uint16_t b)
{
    return [=](const uint16_t*, uint16_t out[3]) {
        out[0] = r;
        out[1] = g;
        out[2] = b;
    };
}

IccGridFn AffineGrid()
{
    return [](const uint16_t in[3], uint16_t out[3]) {
        out[0] = in[0];
        // Both divisions truncate, and the sum stays in range: inputs of 65535 give 32767 + 16383
        // = 49150.
        out[1] = (uint16_t)(in[1] / 2 + in[0] / 4);
        out[2] = (uint16_t)(65535 - in[2]);
    };
}

uint32_t IccTagEntryAt(const std::vector<uint8_t>& profile, const char sig[4])
{
    if (profile.size() < 132) return 0;
    uint32_t count = Be32(profile, 128);
    // The 12-byte entries follow the count at 128, so the second starts at 144. The size test
    // keeps a count larger than the table from reading past the profile.
    for (uint32_t i = 0; i < count && 132 + 12 * (size_t)(i + 1) <= profile.size(); i++)
        if (std::memcmp(profile.data() + 132 + 12 * i, sig, 4) == 0) return 132 + 12 * i;
    return 0;
}

uint32_t IccTagEnd(const std::vector<uint8_t>& profile, const char sig[4])
{
    uint32_t e = IccTagEntryAt(profile, sig);
    // An entry holds signature, offset and size, 4 bytes each. No entry can start at 0, so 0
    // stands for absent.
    return e ? Be32(profile, e + 4) + Be32(profile, e + 8) : 0;
}

// The four bytes from at must already exist; the profile is not grown.
void IccPutBe32(std::vector<uint8_t>& profile, uint32_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) profile[at + i] = (uint8_t)(v >> (24 - 8 * i));
}
