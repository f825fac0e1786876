#include "DemoCommand.h"

#include "CommandSetup.h"
#include "DriveCommand.h"
#include "OutputPath.h"
#include "PanCommand.h"
#include "RenderCommand.h"

namespace zqmap {

const std::vector<Option>& DemoOptions() {
    static const std::vector<Option> o = {
        kTiles,      kSize,
        kLang,       kStyle,
        kCacheMb,    {"out", "DIR", "folder for all the pictures, made inside a folder that exists (default out)"},
        kAttribution};
    return o;
}

int Demo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandSetup setup("demo",
                       "Renders the main pictures: a top-down frame, a rotated frame, a checked scroll sequence and a "
                       "perspective drive.",
                       DemoOptions(), args, out);
    if (setup.HelpShown()) return 0;
    setup.ReadSize();
    const int w = setup.Width(), h = setup.Height();
    const std::string& lang = setup.ReadLanguage();
    // The view the data gives (the sample's river at zoom 15).
    setup.ReadView(15);
    const zqstyle::StyleDocument& style = setup.LoadStyle(err);
    // The checked pan needs tiles that load only between its steps.
    StyleSources& sources = setup.OpenSources(false);
    const std::string dir = setup.OutputFolder("out");
    const ViewSettings& v = setup.View();
    // One warning of a blank picture for all of them.
    BlankMapWarning blank;
    RenderFrame(sources, style, lang, v, w, h, dir + "/topdown.png", err, blank);
    out << "top-down frame: " << dir << "/topdown.png (" << Describe(v) << ")\n";
    ViewSettings rotated = v;
    rotated.rotation = 30;
    RenderFrame(sources, style, lang, rotated, w, h, dir + "/rotated.png", err, blank);
    out << "rotated frame:  " << dir << "/rotated.png (" << Describe(rotated) << ")\n";
    OutputPath::Folder(dir + "/pan", false);
    const PanResult pan = Pan(sources, style, lang, v, w, h, 30, -6, 2, dir + "/pan", true, out, err, blank);
    OutputPath::Folder(dir + "/drive", false);
    Drive(sources, style, lang, 17, 30, w, h, 48, dir + "/drive", out, err, blank);
    out << "pictures are in " << dir << "/\n";
    return pan.failed == 0 ? 0 : 1;
}

}  // namespace zqmap
