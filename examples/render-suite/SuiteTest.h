// One test of the render-test suite: its style, camera, size and verdict rules.
#pragma once

#include <string>
#include <vector>

namespace zqsuite {

/// A test folder `render-tests/<group>/<name>/` read from its `style.json`
/// (`metadata.test` and the style's camera) without drawing anything.
struct SuiteTest {
    std::string group, name;
    std::string folder;
    int width = 512, height = 512;
    double pixelRatio = 1;
    /// The fraction of pixels that may differ.
    double allowed = 0.00015;
    double lon = 0, lat = 0, zoom = 0, bearing = 0, pitch = 0;
    /// Why the test is not run, "" when it is.
    std::string skip;
    /// Where the test and the style specification's current text disagree.
    std::vector<std::string> notes;

    /// "group/name".
    std::string Id() const { return group + "/" + name; }
    /// The family of the group the results are counted in: "background",
    /// "fill", "line", "circle", "raster" (the goal groups), "symbol" (text
    /// and icons, drawn with system fonts: measured apart) or "other".
    std::string Family() const;

    /// Reads `folder`/style.json. A test that cannot be read is returned
    /// with `skip` saying why.
    static SuiteTest Read(const std::string& suite, const std::string& group, const std::string& name);
    /// Every test under `suite`/render-tests, in name order, whose id
    /// contains `filter`.
    static std::vector<SuiteTest> List(const std::string& suite, const std::string& filter);
};

}  // namespace zqsuite
