// ipptool: parameter containers from their XML property-list sources and back.
//   ipptool build SOURCE -o FILE   builds the container (sizes, offsets and frame computed)
//   ipptool dump FILE              writes the container's source form to standard output
// Source: {Modules: [{Id, [Reserved], [Reserved2], Products: [{Key | KeyBytes, [Reserved],
// [Reserved2], SubId, SubBlock}]}]}; a SubBlock is {Tag, fields of its kind} for a kind the tool
// knows ("CBPPSB  ", "DIVURPRM", "FTPPSB  ", "MOPPSB  "; the gamma plug-in's "RACSGAMM", "RACSSTAD", "RACSMASK" and
// "RACSWIND", which are written without a frame), {Tag, Version, Payload} for any other, or {Bytes} as it stands.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/book_shadow/ruze_parameter.h"
#include "filters/common/ipp_source.h"
#include "filters/crop_geometry/moire/moire_filter.h"
#include "filters/crop_geometry/moire/moire_source.h"
#include "filters/crop_geometry/tiva/tiva_filter.h"
#include "filters/crop_geometry/tiva/tiva_source.h"
#include "filters/tone_colour/divur/divur_param.h"
#include "filters/tone_colour/racs/racs_source.h"
#include "platform/cf/plist.h"
#include "platform/cf/value.h"

namespace {

const std::vector<ipp::SubBlockCodec>& codecs() {
    static const std::vector<ipp::SubBlockCodec> table = [] {
        std::vector<ipp::SubBlockCodec> t = {
            {ruze::kParameterTag, ruze::encodeParameterBlock, ruze::decodeParameterBlock},
            {divur::kParameterTag, divur::encodeParameterBlock, divur::decodeParameterBlock},
            {kTivaSubBlockTag, tiva::encodeParameterBlock, tiva::decodeParameterBlock},
            {kMoireSubBlockTag, moire::encodeParameterBlock, moire::decodeParameterBlock},
        };
        for (const ipp::SubBlockCodec& c : racs::sourceCodecs()) t.push_back(c);
        return t;
    }();
    return table;
}

int usage() {
    std::fputs("usage: ipptool build SOURCE -o FILE\n       ipptool dump FILE\n", stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "ipptool: %s\n", what.c_str());
    return 1;
}

int buildCommand(const std::string& sourcePath, const std::string& outPath) {
    std::string error;
    const auto root = cf::readPlistFile(sourcePath, &error);
    if (!root) return fail(sourcePath + ": " + error);
    const auto source = ipp::parseSource(root->dictionary(), codecs(), error);
    if (!source) return fail(sourcePath + ": " + error);
    const std::vector<std::uint8_t> bytes = ipp::build(*source);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return fail(outPath + ": cannot write");
    return 0;
}

int dumpCommand(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path + ": cannot open");
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const auto source = ipp::dumpContainer(bytes.data(), bytes.size(), codecs(), error);
    if (!source) return fail(path + ": " + error);
    const auto text = cf::writePlist(cf::Value(*source), &error);
    if (!text) return fail(error);
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "build" && args[2] == "-o") return buildCommand(args[1], args[3]);
    if (args.size() == 2 && args[0] == "dump") return dumpCommand(args[1]);
    return usage();
}
