// Lookup through the fallback chain, plural branches in both languages,
// and the pseudo-locale.

#include "i18n/catalogue.h"
#include "i18n/fluent/bundle.h"
#include "i18n/fluent/parser.h"
#include "i18n/format.h"
#include "i18n/pseudo.h"
#include "i18n/translate.h"

#include <thread>

#include <gtest/gtest.h>

namespace files::i18n {
namespace {

    // The tag must parse, since the optional result is dereferenced as it is.
    LanguageId locale(char const* tag) { return *parse_language_id(tag); }

    TEST(Translate, PluralBranchesInBothLanguages)
    {
        struct Case {
            char const* locale;
            char const* id;
            int count;
            char const* text;
        };
        // Every case passes the same number as both "count" and "bytes", so one table also serves
        // the residency message, which reads "bytes". A plain integer argument is written
        // ungrouped, as 1048576, and 0 takes the plural branch in English.
        Case const cases[] = {
            { "en-US", "files-item-count", 1, "1 item" },
            { "en-US", "files-item-count", 2, "2 items" },
            { "en-US", "files-item-count", 0, "0 items" },
            { "de-DE", "files-item-count", 1, "1 Objekt" },
            { "de-DE", "files-item-count", 2, "2 Objekte" },
            { "en-US", "files-moved-to-trash", 1, "Moved 1 item to Trash" },
            { "en-US", "files-moved-to-trash", 3, "Moved 3 items to Trash" },
            { "de-DE", "files-moved-to-trash", 1, "1 Objekt in den Papierkorb verschoben" },
            { "de-AT", "files-moved-to-trash", 2, "2 Objekte in den Papierkorb verschoben" },
            { "en-US", "files-residency-local", 1048576, "local (1048576 bytes)" },
        };
        for (auto const& test : cases) {
            SCOPED_TRACE(std::string(test.locale) + " " + test.id + " " + std::to_string(test.count));
            EXPECT_EQ(translate_in(locale(test.locale), test.id, { { "count", test.count }, { "bytes", test.count } }),
                test.text);
        }
    }

    // A count written in the locale's style keeps choosing the plural branch
    // by its value.
    TEST(Translate, GroupedCountsShowTheirTextAndSelectByValue)
    {
        struct Case {
            char const* locale;
            std::uint64_t count;
            char const* text;
        };
        Case const cases[] = {
            { "en-US", 5000, "5,000 items" },
            { "en-US", 1, "1 item" },
            { "de-DE", 5000, "5.000 Objekte" },
            { "de-DE", 1, "1 Objekt" },
            { "qps", 5000, "[5,000 ítéms !!]" },
        };
        for (auto const& test : cases) {
            SCOPED_TRACE(std::string(test.locale) + " " + std::to_string(test.count));
            auto const language = locale(test.locale);
            // with_display_text pairs a value with the text to show. The message prints the text,
            // such as "5.000", but plural selection still uses the value, so 5000 picks "Objekte"
            // and 1 picks "Objekt".
            auto const count = fluent::Number::with_display_text(test.count, format_count_in(language, test.count));
            EXPECT_EQ(translate_in(language, "files-item-count", { { "count", count } }), test.text);
        }
        // NUMBER() with other fraction digits writes the value itself again.
        fluent::Bundle bundle({ "en-US" });
        bundle.add_resource(fluent::parse("n = { NUMBER($count, minimumFractionDigits: 1) }\n"));
        fluent::Arguments const arguments { { "count", fluent::Number::with_display_text(5000, "5,000") } };
        fluent::FormatErrors errors;
        EXPECT_EQ(bundle.format_pattern(*bundle.message("n")->value, &arguments, errors), "5000.0");
        EXPECT_TRUE(errors.empty());
    }

    TEST(Translate, TypeAndAccessLinesOfThePropertiesSheet)
    {
        struct Case {
            char const* locale;
            char const* id;
            char const* text;
        };
        Case const cases[] = {
            { "en-US", "files-property-mime", "MIME type: application/pdf" },
            { "en-US", "files-property-permissions", "Permissions: rw-r--r-- (644)" },
            { "en-US", "files-property-owner", "Owner: alice, group staff" },
            { "de-DE", "files-property-mime", "MIME-Typ: application/pdf" },
            { "de-DE", "files-property-permissions", "Zugriffsrechte: rw-r--r-- (644)" },
            { "de-DE", "files-property-owner", "Eigentümer: alice, Gruppe staff" },
        };
        // One shared set of arguments: each message reads only the names it uses, and the extra
        // ones leave the output unchanged.
        fluent::Arguments const arguments { { "mime", "application/pdf" }, { "permissions", "rw-r--r--" },
            { "octal", "644" }, { "owner", "alice" }, { "group", "staff" } };
        for (auto const& test : cases) {
            SCOPED_TRACE(std::string(test.locale) + " " + test.id);
            EXPECT_EQ(translate_in(locale(test.locale), test.id, arguments), test.text);
        }
    }

    TEST(Translate, QuotedTextsAreExact)
    {
        auto const en = en_us();
        EXPECT_EQ(translate_in(en, "files-app-title", {}), "Files");
        // The two spaces on each side of the middle dot are part of the message text.
        EXPECT_EQ(translate_in(en, "files-selected-count", { { "base", "4 items" }, { "count", 3 } }),
            "4 items  ·  3 selected");
        EXPECT_EQ(translate_in(en, "files-directory-read-failed", { { "error", "Permission denied" } }),
            "Could not open this folder: Permission denied");
        EXPECT_EQ(translate_in(en, "files-property-dimensions", { { "width", 1920 }, { "height", 1080 } }),
            "Dimensions: 1920 × 1080 px");
        EXPECT_EQ(translate_in(locale("de-DE"), "files-place-trash", {}), "Papierkorb");
        EXPECT_EQ(translate_in(locale("de-DE"), "files-menu-move-trash", {}), "In den Papierkorb verschieben");
    }

    TEST(Translate, FallsBackFromGermanToEnglishToTheId)
    {
        constexpr char const* english = "both = English { $a }\nonly-english = Only English\n"
                                        "german-needs-more = English { $a }\n";
        constexpr char const* german = "both = Deutsch { $a }\ngerman-needs-more = Deutsch { $a } { $b }\n"
                                       "-broken = { -missing }\n";
        // The catalogue takes its locale, then the English source, then the German one. "both"
        // resolves in German. "only-english" falls back to English. "german-needs-more" needs $b
        // in German, which is missing, so English is used. With no arguments at all, both
        // languages fail and the id comes back, as it does for an unknown id. The broken term does
        // not keep the German messages from serving.
        Catalogue const catalogue(locale("de-DE"), english, german);
        fluent::Arguments const only_a { { "a", "x" } };
        EXPECT_EQ(catalogue.format("both", &only_a), "Deutsch x");
        EXPECT_EQ(catalogue.format("only-english", &only_a), "Only English");
        EXPECT_EQ(catalogue.format("german-needs-more", &only_a), "English x");
        EXPECT_EQ(catalogue.format("both", nullptr), "both");
        EXPECT_EQ(catalogue.format("nowhere", &only_a), "nowhere");

        // The same through the embedded catalogues: a missing count in both.
        EXPECT_EQ(translate_in(locale("de-DE"), "files-item-count", {}), "files-item-count");
        EXPECT_EQ(translate_in(locale("de-DE"), "files-no-such-message", {}), "files-no-such-message");
    }

    TEST(Translate, OnlyGermanLanguagesGetTheGermanCatalogue)
    {
        // Every German tag, with or without a region, gets the German text; the other tags all
        // fall back to English.
        for (char const* tag : { "de", "de-DE", "de-AT", "de-CH" })
            EXPECT_EQ(translate_in(locale(tag), "files-place-favourites", {}), "Favoriten") << tag;
        for (char const* tag : { "en-GB", "fr-FR", "nds" })
            EXPECT_EQ(translate_in(locale(tag), "files-place-favourites", {}), "Favourites") << tag;
    }

    TEST(Translate, PseudoLocaleKeepsArgumentsIntact)
    {
        auto const qps = locale("qps");
        // The pseudo-locale accents letters, wraps the text in "[" and " !!]", and leaves argument
        // text such as 3 or "Access denied" untouched. "files-renamed" does not use its error
        // argument, so "unused" never appears. An unknown id is returned pseudolocalized.
        EXPECT_EQ(translate_in(qps, "files-app-title", {}), "[Fílés !!]");
        EXPECT_EQ(translate_in(qps, "files-moved-to-trash", { { "count", 3 } }), "[Móvéd 3 ítéms tó Trásh !!]");
        EXPECT_EQ(translate_in(qps, "files-renamed", { { "error", "unused" } }), "[Réñáméd !!]");
        EXPECT_EQ(translate_in(qps, "files-rename-failed", { { "error", "Access denied" } }),
            "[Çóúld ñót réñámé: Access denied !!]");
        EXPECT_EQ(translate_in(qps, "files-no-such-message", {}), "[fílés-ñó-súçh-mésságé !!]");
    }

    TEST(Translate, PseudoProtectionSurvivesOverlappingAndMarkerLikeArguments)
    {
        // The second argument is the first one's position digit, and the first
        // is a prefix of the third; each must come back exactly.
        fluent::Arguments const arguments { { "a", "Ice" }, { "b", "0" }, { "c", "Iceberg" }, { "d", "" } };
        // The arguments "Ice", "0" and "Iceberg" come back exactly and the empty one adds nothing,
        // while the same letters in plain text, "ice", become "íçé".
        EXPECT_EQ(pseudolocalize("Ice, 0 and Iceberg on ice", arguments), "[Ice, 0 áñd Iceberg óñ íçé !!]");
        EXPECT_EQ(pseudolocalize("\u00E0 \uE000"
                                 "0\uE001",
                      arguments),
            "[\u00E0 \uE000"
            "0\uE001 !!]");
    }

    TEST(Translate, EachThreadKeepsItsCatalogueUntilTheLocaleChanges)
    {
        auto const de = locale("de-DE");
        // catalogue_for returns the same object again for the same locale within one thread.
        Catalogue const* first = &catalogue_for(de);
        EXPECT_EQ(&catalogue_for(de), first);
        Catalogue const* other_thread = nullptr;
        std::string other_text;
        // The lambda captures by reference, and join() finishes before other_thread and other_text
        // are read. The other thread gets its own catalogue object, which still formats German.
        std::thread([&] {
            other_thread = &catalogue_for(de);
            other_text = other_thread->format("files-place-trash", nullptr);
        }).join();
        EXPECT_NE(other_thread, first);
        EXPECT_EQ(other_text, "Papierkorb");
        // Asking for English in between changes this thread's locale, yet asking for de-DE
        // afterwards still yields German text.
        EXPECT_EQ(catalogue_for(en_us()).locale(), en_us());
        EXPECT_EQ(catalogue_for(de).format("files-place-trash", nullptr), "Papierkorb");
    }

}
}
