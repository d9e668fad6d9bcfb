// The colour profiles the user may choose: one entry per installed profile, the three lists the
// user interface keeps while it runs (default input-profile paths of the model, input profiles,
// output profiles), and the manager that builds the lists from the installed profiles and matches
// a preference record's stored names against them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/colour/colour.h"
#include "ui/module/models/preference_info.h"

// The name, path, spec and location have no setters and come in through the constructor. The
// default mark and the source type are the two values set afterwards.
class ZEZ1800_ProfileCM {
public:
    ZEZ1800_ProfileCM() = default;
    ZEZ1800_ProfileCM(bool input, const std::optional<std::string>& name, const std::optional<std::string>& path,
                      const FSSpec& spec, const CMProfileLocation& location);

    bool isInputProfile() const { return mInputProfile; }
    std::optional<std::string> getProfileName() const { return mProfileName; }
    std::optional<std::string> getFilePath() const { return mFilePath; }
    FSSpec getSpec() const { return mSpec; }
    CMProfileLocation getProfileLocation() const { return mLocation; }
    // Lists hold entries by shared pointer, so a mark set here shows in each list that holds the
    // same entry.
    void setDefault(bool on) { mIsDefault = on; }
    bool isDefault() const { return mIsDefault; }
    void setSourceType(std::int32_t type) { mSourceType = type; }
    std::int32_t getSourceType() const { return mSourceType; }

private:
    bool mInputProfile = true;
    // -1 stands for no source type. Entries found in the search folders keep it, while an entry
    // made from the default path list carries its position there, such as 0 or 2.
    std::int32_t mSourceType = -1;
    std::optional<std::string> mProfileName;
    std::optional<std::string> mFilePath;
    FSSpec mSpec;
    CMProfileLocation mLocation;
    bool mIsDefault = false;
};

using ZEZ1800_ProfileCMArray = std::vector<std::shared_ptr<ZEZ1800_ProfileCM>>;

class ZEZ1800_ProfileCMList {
public:
    void setDefaultInputProfilePathList(std::optional<std::vector<std::string>> list) {
        mDefaultInputProfilePathList = std::move(list);
    }
    const std::optional<std::vector<std::string>>& getDefaultInputProfilePathList() const {
        return mDefaultInputProfilePathList;
    }
    void setInputProfileList(std::optional<ZEZ1800_ProfileCMArray> list) { mInputProfileList = std::move(list); }
    const std::optional<ZEZ1800_ProfileCMArray>& getInputProfileList() const { return mInputProfileList; }
    void setOutputProfileList(std::optional<ZEZ1800_ProfileCMArray> list) { mOutputProfileList = std::move(list); }
    const std::optional<ZEZ1800_ProfileCMArray>& getOutputProfileList() const { return mOutputProfileList; }

private:
    std::optional<std::vector<std::string>> mDefaultInputProfilePathList;
    // No value and an empty array differ: an empty array is a finished search that found nothing.
    // Later checks work from the stored lists, so changes on disk show up with a fresh list
    // object.
    std::optional<ZEZ1800_ProfileCMArray> mInputProfileList;
    std::optional<ZEZ1800_ProfileCMArray> mOutputProfileList;
};

class ZEZ1800_PrefProfileManager {
public:
    // Both arguments are read and written: the lists are filled on the first check, and a stored
    // name that matches an entry gains that entry's path. A name with neither a match nor a
    // default stays as it was.
    void checkAndSetProfilesData(ZEZ1800_ProfileCMList& lists, ZEZ1800_PreferenceInfo& record);
    void checkAndSetInputProfilesData(const ZEZ1800_ProfileCMArray& list, ZEZ1800_PreferenceInfo& record);
    void checkAndSetOutputProfilesData(const ZEZ1800_ProfileCMArray& list, ZEZ1800_PreferenceInfo& record);
    ZEZ1800_ProfileCMArray getInputProfileList(const std::optional<std::vector<std::string>>& defaultPaths);
    ZEZ1800_ProfileCMArray getOutputProfileList();
    std::shared_ptr<ZEZ1800_ProfileCM> getDefaultOutputProfile();
    // Gives null when the file does not open as a profile or the path is too long for a location,
    // so test the result before use.
    std::shared_ptr<ZEZ1800_ProfileCM> getProfileWithFilePath(const std::string& path, bool input);
    std::optional<std::string> getProfileNameFromCMProfileRef(colour::CMProfileRef profile);
    // Two null pointers are equal, one null is not. Equal names with different paths are different
    // profiles.
    static bool isEqualProfile(const ZEZ1800_ProfileCM* a, const ZEZ1800_ProfileCM* b);
    static std::shared_ptr<ZEZ1800_ProfileCM> makeProfileCMFromIterateData(const colour::CMProfileIterateData& data,
                                                                           bool input);
};

// The iteration filters; refCon is the ZEZ1800_ProfileCMArray being filled. Both answer 0.
colour::CMError InputProfileIterateProc(colour::CMProfileIterateData* data, void* refCon);
// A void pointer carries no type, so refCon must point to exactly that array type.
colour::CMError OutputProfileIterateProc(colour::CMProfileIterateData* data, void* refCon);
