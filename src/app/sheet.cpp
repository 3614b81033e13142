/*
 * Maps a confirmation's alternative to its kind, and each kind to the message ids of its button
 * and the style it takes; it also builds the keyboard-shortcuts sheet. Callers first call
 * confirm_kind, then pass the kind to the label, description and destructive-style functions.
 */
#include "app/sheet.h"

#include "i18n/translate.h"

namespace files::app {

// The alternatives are tested in turn; anything not matched, which here is only
// ConfirmPermanentDelete, falls through to PermanentDelete.
ConfirmKind confirm_kind(Confirmation const& confirmation)
{
    if (std::holds_alternative<ConfirmEmptyTrash>(confirmation))
        return ConfirmKind::EmptyTrash;
    if (std::holds_alternative<ConfirmDestructiveEviction>(confirmation))
        return ConfirmKind::DestructiveEviction;
    if (std::holds_alternative<ConfirmNearbyOffer>(confirmation))
        return ConfirmKind::ChooseNearbyDestination;
    if (std::holds_alternative<ConfirmNearbyRetry>(confirmation))
        return ConfirmKind::NearbyRetry;
    if (std::holds_alternative<ConfirmSafeMerge>(confirmation))
        return ConfirmKind::ApplySafeMerge;
    return ConfirmKind::PermanentDelete;
}

char const* confirm_label_id(ConfirmKind kind)
{
    switch (kind) {
    case ConfirmKind::DestructiveEviction:
        return "files-destructive-eviction-confirm";
    case ConfirmKind::PermanentDelete:
        return "files-permanent-delete-confirm";
    case ConfirmKind::EmptyTrash:
        return "files-empty-trash-confirm";
    case ConfirmKind::ApplySafeMerge:
        return "files-merge-apply-safe";
    case ConfirmKind::ChooseNearbyDestination:
        return "files-nearby-choose-destination";
    case ConfirmKind::NearbyRetry:
        return "files-nearby-retry";
    }
    // Reached only for a value outside the enumerators, for example an unlisted byte cast to
    // ConfirmKind.
    return "files-permanent-delete-confirm";
}

char const* confirm_description_id(ConfirmKind kind)
{
    switch (kind) {
    case ConfirmKind::DestructiveEviction:
        return "files-destructive-eviction-loss";
    case ConfirmKind::PermanentDelete:
    // Emptying the Trash shares the permanent-delete loss description.
    case ConfirmKind::EmptyTrash:
        return "files-permanent-delete-loss";
    case ConfirmKind::ApplySafeMerge:
        return "files-merge-apply-safe-detail";
    case ConfirmKind::ChooseNearbyDestination:
        return "files-nearby-consent-detail";
    case ConfirmKind::NearbyRetry:
        return "files-nearby-retry-detail";
    }
    return "files-permanent-delete-loss";
}

bool is_destructive(ConfirmKind kind)
{
    switch (kind) {
    case ConfirmKind::DestructiveEviction:
    case ConfirmKind::PermanentDelete:
    case ConfirmKind::EmptyTrash:
        return true;
    case ConfirmKind::ApplySafeMerge:
    case ConfirmKind::ChooseNearbyDestination:
    case ConfirmKind::NearbyRetry:
        return false;
    }
    // A kind outside the enumerators gets the non-destructive style.
    return false;
}

Sheet keyboard_shortcuts_sheet()
{
    // The detail lines appear in this order.
    static constexpr char const* lines[]
        = { "files-shortcuts-primary", "files-shortcuts-navigate", "files-shortcuts-grid", "files-shortcuts-open",
              "files-shortcuts-location", "files-shortcuts-new-folder", "files-shortcuts-edit",
              "files-shortcuts-hidden", "files-shortcuts-size", "files-shortcuts-context", "files-shortcuts-close" };
    Sheet sheet;
    sheet.title = i18n::translate("files-shortcuts-title");
    sheet.summary = i18n::translate("files-shortcuts-summary");
    // Each id is translated at call time, so the sheet follows the locale in force when it is
    // built.
    for (auto const* id : lines)
        sheet.detail_lines.push_back(i18n::translate(id));
    return sheet;
}

}
