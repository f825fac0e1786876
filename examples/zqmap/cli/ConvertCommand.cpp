#include "ConvertCommand.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "OutputPath.h"
#include "ZQ_Common/Tiles/Deflater.h"
#include "ZQ_Common/Tiles/TileArchiveWriter.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

const std::vector<Option>& ConvertOptions() {
    static const std::vector<Option> o = {
        {"zooms", "LO-HI",
         "write the source's highest zoom at every zoom from LO to HI (the features follow the "
         "address); default: the source's own zooms"},
        {"replicate", "N",
         "repeat the tiles over one area at every zoom: a square block of at least N addresses "
         "at the highest zoom, the tiles covering it at the others (a large test archive from a "
         "small one)"}};
    return o;
}

namespace {

/// One source tile, gzip-compressed, with its content key.
struct Content {
    std::string gz;
    // Computed from the tile's bytes as read, not from gz, and handed to the writer together with
    // gz on each Add.
    uint64_t key1 = 0, key2 = 0;
};

}  // namespace

int Convert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << CommandLine::Help("convert SRC DST",
                                 "Writes the tiles of SRC (a folder, a tile, MBTiles or PMTiles) into the archive "
                                 "DST, .mbtiles (deduplicated map and images tables) or .pmtiles (PMTiles v3), "
                                 "storing identical tiles once. DST's folder must exist.",
                                 ConvertOptions());
        return 0;
    }
    std::vector<std::string> paths, rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].compare(0, 2, "--") == 0) {
            rest.push_back(args[i]);
            if (args[i].find('=') == std::string::npos && i + 1 < args.size()) rest.push_back(args[++i]);
        } else {
            paths.push_back(args[i]);
        }
    }
    CommandLine cl("convert", ConvertOptions(), rest);
    if (paths.size() != 2) cl.Fail("needs a source and an archive to write: zqmap convert SRC DST");
    const int replicate = cl.Integer("replicate", 0, 1, 100000000);
    int lo = -1, hi = -1;
    if (cl.Has("zooms")) {
        const std::string z = cl.Text("zooms", "");
        char* end = nullptr;
        lo = static_cast<int>(std::strtol(z.c_str(), &end, 10));
        if (end == z.c_str() || *end != '-') cl.Fail("--zooms needs LO-HI, not '" + z + "'");
        const char* second = end + 1;
        hi = static_cast<int>(std::strtol(second, &end, 10));
        if (end == second || *end != '\0' || lo < 0 || hi > 22 || lo > hi)
            cl.Fail("--zooms " + z + " is not LO-HI with 0 <= LO <= HI <= 22");
    }
    // The writer starts by replacing DST, which would destroy a source that is DST under any spelling.
    std::error_code unknown;
    if (std::filesystem::equivalent(paths[0], paths[1], unknown))
        cl.Fail(paths[1] + " is the source itself: write the archive to another file");
    std::unique_ptr<TileSource> source = TileSource::Open(paths[0]);
    OutputPath::File(paths[1], true);
    std::unique_ptr<TileArchiveWriter> writer = TileArchiveWriter::Create(paths[1]);
    SourceInfo info = source->Info();
    const std::vector<int> zooms = source->Zooms();
    if (zooms.empty()) throw ZqmapError::AboutFile(paths[0], "holds no tiles");

    // Target zoom → the source zoom its tiles come from.
    std::map<int, int> plan;
    if (lo >= 0) {
        for (int z = lo; z <= hi; ++z) plan[z] = zooms.back();
    } else {
        for (int z : zooms) plan[z] = z;
    }
    size_t warnings = 0;
    auto read = [&](const TileId& id, Content& c) {
        RawTile raw;
        std::string error;
        const TileSource::ReadStatus status = source->ReadTile(id, raw, error);
        if (status == TileSource::Broken) {
            err << "zqmap: warning: " << raw.origin << ": " << error << "; skipped\n";
            ++warnings;
        }
        if (status != TileSource::Found) return false;
        TileArchiveWriter::ContentKey(raw.bytes, c.key1, c.key2);
        c.gz = Deflater::Gzip(raw.bytes);
        return true;
    };
    // The source zoom's block of tiles: its first column and row, its size.
    struct Block {
        int x0 = 0, y0 = 0, w = 0, h = 0;
    };
    auto blockOf = [](const std::vector<TileId>& ids) {
        int x0 = ids.front().x, x1 = x0, y0 = ids.front().y, y1 = y0;
        for (const TileId& id : ids) {
            x0 = std::min(x0, id.x);
            x1 = std::max(x1, id.x);
            y0 = std::min(y0, id.y);
            y1 = std::max(y1, id.y);
        }
        return Block{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    };
    // Replicated, every zoom covers one area: a square of at least N
    // addresses at the highest zoom, where the source's block lies, and at
    // each lower zoom the tiles that cover it.
    const int top = plan.rbegin()->first;
    int64_t areaX = 0, areaY = 0, areaSide = 0;
    if (replicate > 0) {
        const std::vector<TileId> ids = source->Addresses(plan.rbegin()->second);
        if (!ids.empty()) {
            const Block b = blockOf(ids);
            const int64_t n = int64_t(1) << top;
            const double scale = std::ldexp(1.0, top - plan.rbegin()->second);
            areaSide = std::min<int64_t>(n, static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(replicate)))));
            areaX = std::max<int64_t>(0, std::min<int64_t>(n - areaSide, static_cast<int64_t>(b.x0 * scale)));
            areaY = std::max<int64_t>(0, std::min<int64_t>(n - areaSide, static_cast<int64_t>(b.y0 * scale)));
            const ZQ_Common::CZQRectDouble sw =
                WebMercator::TileBounds(TileId{top, static_cast<int>(areaX), static_cast<int>(areaY + areaSide - 1)});
            const ZQ_Common::CZQRectDouble ne =
                WebMercator::TileBounds(TileId{top, static_cast<int>(areaX + areaSide - 1), static_cast<int>(areaY)});
            info.bounds = ZQ_Common::CZQRectDouble(sw.minX, sw.minY, ne.maxX, ne.maxY);
            info.hasBounds = true;
        }
    }
    for (const auto& zs : plan) {
        const int z = zs.first, from = zs.second;
        const std::vector<TileId> ids = source->Addresses(from);
        if (ids.empty()) continue;
        if (replicate == 0 && z == from) {
            for (const TileId& id : ids) {
                Content c;
                if (read(id, c)) writer->Add(id, c.gz, c.key1, c.key2);
            }
            continue;
        }
        // The source zoom's block, read once, laid over the target block.
        const Block src = blockOf(ids);
        std::map<TileId, Content> contents;
        for (const TileId& id : ids) {
            Content c;
            if (read(id, c)) contents[id] = std::move(c);
        }
        const int64_t n = int64_t(1) << z;
        int64_t ox, oy, w, h;
        if (replicate > 0) {
            const int shift = top - z;
            ox = areaX >> shift;
            oy = areaY >> shift;
            w = ((areaX + areaSide - 1) >> shift) - ox + 1;
            h = ((areaY + areaSide - 1) >> shift) - oy + 1;
        } else {
            // Where the source's block lies at the target zoom, kept inside the grid.
            w = std::min<int64_t>(src.w, n);
            h = std::min<int64_t>(src.h, n);
            const double scale = std::ldexp(1.0, z - from);
            ox = std::max<int64_t>(0, std::min<int64_t>(n - w, static_cast<int64_t>(src.x0 * scale)));
            oy = std::max<int64_t>(0, std::min<int64_t>(n - h, static_cast<int64_t>(src.y0 * scale)));
        }
        for (int64_t i = 0; i < w; ++i) {
            for (int64_t j = 0; j < h; ++j) {
                TileId at;
                at.z = from;
                at.x = static_cast<int>(src.x0 + i % src.w);
                at.y = static_cast<int>(src.y0 + j % src.h);
                auto c = contents.find(at);
                if (c == contents.end()) continue;
                TileId dst;
                dst.z = z;
                dst.x = static_cast<int>(ox + i);
                dst.y = static_cast<int>(oy + j);
                writer->Add(dst, c->second.gz, c->second.key1, c->second.key2);
            }
        }
        if (replicate == 0) {
            // The copies reach beyond the source's extent.
            const ZQ_Common::CZQRectDouble a =
                WebMercator::TileBounds(TileId{z, static_cast<int>(ox), static_cast<int>(oy + h - 1)});
            const ZQ_Common::CZQRectDouble b =
                WebMercator::TileBounds(TileId{z, static_cast<int>(ox + w - 1), static_cast<int>(oy)});
            const ZQ_Common::CZQRectDouble block(a.minX, a.minY, b.maxX, b.maxY);
            if (!info.hasBounds) info.bounds = block;
            info.bounds.minX = std::min(info.bounds.minX, block.minX);
            info.bounds.minY = std::min(info.bounds.minY, block.minY);
            info.bounds.maxX = std::max(info.bounds.maxX, block.maxX);
            info.bounds.maxY = std::max(info.bounds.maxY, block.maxY);
            info.hasBounds = true;
        }
    }
    if (writer->Addressed() == 0) throw ZqmapError::AboutFile(paths[0], "no readable tiles to convert");
    if (info.attribution.empty() && source->Kind() != "MBTiles" && source->Kind() != "PMTiles")
        info.attribution = "\u00A9 OpenStreetMap contributors";
    writer->Finish(info);
    out << "wrote " << paths[1] << ": " << writer->Addressed() << " tile addresses, " << writer->Contents()
        << " distinct tiles, zooms " << plan.begin()->first << " to " << plan.rbegin()->first;
    if (warnings) out << ", " << warnings << " skipped";
    out << "\n";
    return 0;
}

}  // namespace zqmap
