// The favourite pop-up's rebuild with 30 saved favourites, headless: "Favorite.xml" is read and
// parsed afresh at every rebuild (the favourite dialog rewrites it), and the rebuild runs whenever
// the source, the sizes or the preview change. Goal: under 2 ms with the parsing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/cf/plist.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/tab_view.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/favorite_setting.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

void BM_RebuildFavoritePopup(benchmark::State& state) {
    ns::MainThread::markMainThread();
    ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("adv-favorites-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // 30 favourites as the dialog writes them, a third of each image-source group.
    cf::Array entries;
    for (int i = 0; i < 30; ++i) {
        ZEZ1800_FavoriteSetting f;
        f.setValue(100000 + i, "Favourite " + std::to_string(i));
        f.setImageSource(i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 5);
        entries.push_back(f.getDictionary());
    }
    cf::writePlistFile((folder / "Favorite.xml").string(), cf::Value(entries));

    auto window = std::make_shared<ZEZ1800_UI_MainWindow>();
    auto tab = std::make_shared<ZEZ1800_UI_TabView>();
    auto mode = std::make_shared<ZEZ1800_ExtendMode>();
    mode->setMainWindow(window);
    mode->setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(cf::Dictionary()));
    mode->setPreferenceInfo(std::make_shared<ZEZ1800_PreferenceInfo>());
    window->addWindowItem(tab->getTabView());
    mode->createExtendItem(tab);
    mode->setSettingFilePath(folder.string() + "/");
    mode->mHasPreview = true;
    for (auto _ : state) {
        mode->setMenuItem_FavoritePopupBT();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(folder / "Favorite.xml"));
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_RebuildFavoritePopup)->Unit(benchmark::kMicrosecond);
