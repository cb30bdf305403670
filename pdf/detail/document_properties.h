// The document's properties: the information dictionary's texts, the creation date and the
// source of the file identifier, the prefix of every resource name, the page views and the
// viewer preferences.
#pragma once

#include <cstdint>
#include <string>

namespace vorn::pdf {

class DocumentProperties {
public:
    std::string& title() { return title_; }
    const std::string& title() const { return title_; }
    std::string& subject() { return subject_; }
    const std::string& subject() const { return subject_; }
    std::string& keywords() { return keywords_; }
    const std::string& keywords() const { return keywords_; }
    std::string& author() { return author_; }
    const std::string& author() const { return author_; }
    std::string& creator() { return creator_; }
    const std::string& creator() const { return creator_; }
    std::string& producer() { return producer_; }
    const std::string& producer() const { return producer_; }
    std::string& creationDate() { return creationDate_; }
    const std::string& creationDate() const { return creationDate_; }
    // CreationDate at the last reset.
    std::string& fileIdSource() { return fileIdSource_; }
    const std::string& fileIdSource() const { return fileIdSource_; }
    // Put before every resource name.
    std::string& resourcePrefix() { return resourcePrefix_; }
    const std::string& resourcePrefix() const { return resourcePrefix_; }
    // Page view of pages begun from now on.
    std::int32_t& defaultView() { return defaultView_; }
    std::int32_t defaultView() const { return defaultView_; }
    // Page view of the open page.
    std::int32_t& pageView() { return pageView_; }
    std::int32_t pageView() const { return pageView_; }
    // SetMemoryUsage's value.
    std::int32_t& growthFactor() { return growthFactor_; }
    std::int32_t growthFactor() const { return growthFactor_; }
    std::uint32_t& viewerPreferences() { return viewerPreferences_; }
    std::uint32_t viewerPreferences() const { return viewerPreferences_; }

    // A new document's state.
    void Reset() { *this = DocumentProperties{}; }

private:
    std::string title_ = "(senza titolo)";
    std::string subject_;
    std::string keywords_;
    std::string author_ = "Vorn SERVER ZIRA";
    std::string creator_;
    std::string producer_ = "LarkPDF Lib 2022.1";
    std::string creationDate_;
    std::string fileIdSource_;
    std::string resourcePrefix_;
    std::int32_t defaultView_ = 0;
    std::int32_t pageView_ = 0;
    std::int32_t growthFactor_ = 1;
    std::uint32_t viewerPreferences_ = 0x2000;
};

} // namespace vorn::pdf
