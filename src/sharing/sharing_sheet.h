#pragma once

// The sharing sheet's text: who has access to a file, built from the share
// projection listed with it when the sheet opens.

#include "collab/trusted_identities.h"
#include "model/workspace_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace files::sharing {

struct SharingSheetText {
    std::string title;
    // The number of active grants; "files-not-shared" without grants.
    std::string summary;
    // One line per grant in projection order, each known person's followed
    // by a line naming their certified devices.
    std::vector<std::string> lines;
};

SharingSheetText sharing_sheet_text(
    std::string_view file_name, model::ShareSummary const* summary, collaboration::TrustedIdentities const& people);

}
