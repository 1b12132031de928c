#pragma once

namespace tallowmere {

// A key of the [Tallowmere] settings section and the value a read gives when it is absent.
struct SettingKey
{
    const char* name;
    const char* fallback;
};

// Every key the program keeps. The names are those of the settings file and stay as they are;
// the code calls them by what they hold.
namespace settings_key {

inline constexpr SettingKey ResultsIntoFolder{"Option1", "1"};
inline constexpr SettingKey ResultsBesideSource{"Option2", "0"};
// Absent, the output folder is the desktop folder, found at start-up.
inline constexpr SettingKey OutputFolder{"Text1", ""};
inline constexpr SettingKey LastOutputFolderChosen{"LastFolderDot", ""};
inline constexpr SettingKey LastFolderAdded{"LastFolder", ""};
inline constexpr SettingKey Extension{"Extension", "ppt"};
// The encoded list of the bundled samples, recorded at the first start.
inline constexpr SettingKey SampleList{"Snapshot", ""};
// Read only: how many offices the window's run uses (absent: one per core, at most 4).
inline constexpr SettingKey Jobs{"Jobs", ""};
// Read only: "False" leaves the preview image out of the results.
inline constexpr SettingKey Preview{"Preview", "True"};
// Read only: "False" leaves out the comparison of each slide as read and as stored (slides that
// look different once stored are warned of; it takes a second load of each result).
inline constexpr SettingKey CheckLook{"CheckLook", "True"};
// "False" marks each failure of a run in the list (its row, with the cause in its tooltip, and
// the run report) instead of raising a report box for it; the run's end still says how many
// failed. Set by a failure's box ("Don't show further failures in this run") and by the run
// report's check box.
inline constexpr SettingKey ReportEachFailure{"ReportEachFailure", "True"};
// Read only: the memory an office may use, in MiB (256 or more; absent: the engine's default,
// engine_defaults::MemoryCeilingMiB). An office that grows past it while converting a file is
// ended and the file fails.
inline constexpr SettingKey OfficeMemory{"OfficeMemory", ""};
// "True" converts a deck again even when its result records it as it is now (otherwise such a
// deck is left as it is, "Up to date"). Set by the window's check box.
inline constexpr SettingKey ConvertUpToDate{"ConvertAgain", "False"};
// "True" keeps the folders of the sources below the output folder (see ConversionRun). Set by
// the window's check box.
inline constexpr SettingKey KeepTree{"KeepTree", "False"};
// The window's size and place when it was last closed (the toolkit's own form, in base64).
inline constexpr SettingKey WindowGeometry{"WindowGeometry", ""};

} // namespace settings_key

} // namespace tallowmere
