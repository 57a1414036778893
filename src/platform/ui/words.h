// The editor's own words, beyond the panel resource's texts and the fixed messages, in the user's
// language. lupdate collects every Words::tr("...") call (context "Words"); with no translation
// loaded, or none for the text, the text comes back exactly as written.
#pragma once

#include <initializer_list>
#include <string>

struct Words {
    // text: UTF-8 source text; disambiguation tells two equal texts apart for the translator; n
    // picks the plural form of "%n" texts.
    static std::string tr(const char* text, const char* disambiguation = nullptr, int n = -1);
    // text with its %1, %2, ... replaced by args in that order, for translated texts with parts a
    // language may put elsewhere: Words::arg(Words::tr("%1 of %2 pages"), {used, all}).
    static std::string arg(const std::string& text, std::initializer_list<std::string> args);
};
