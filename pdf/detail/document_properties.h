// The document's properties: the information dictionary's texts, the creation date and the
// source of the file identifier, the prefix of every resource name, the page views and the
// viewer preferences.
#pragma once

#include <cstdint>
#include <string>

namespace vorn::pdf {

class DocumentProperties {
public:
    // A new document's dates and creator: the creation date is also the source of the file
    // identifier.
    void Begin(const std::string& creationDate, const std::string& creator) {
        creationDate_ = creationDate;
        fileIdSource_ = creationDate;
        creator_ = creator;
    }
    // The information texts (SetDocProperty): title, subject and keywords as given; an empty
    // author, creator or producer keeps the one there is.
    void SetInformation(const std::string& title, const std::string& subject,
                        const std::string& author, const std::string& creator,
                        const std::string& producer, const std::string& keywords) {
        title_ = title;
        subject_ = subject;
        keywords_ = keywords;
        if (!author.empty())
            author_ = author;
        if (!creator.empty())
            creator_ = creator;
        if (!producer.empty())
            producer_ = producer;
    }
    // The page view of the open page, else of the pages begun from now on.
    void SetView(bool pageOpen, std::int32_t mode) { (pageOpen ? pageView_ : defaultView_) = mode; }
    // A page begun takes the default view.
    void StartPageView() { pageView_ = defaultView_; }
    void SetResourcePrefix(const std::string& prefix) { resourcePrefix_ = prefix; }
    // SetMemoryUsage's value.
    void SetGrowthFactor(std::int32_t value) { growthFactor_ = value; }
    void SetViewerPreferences(std::uint32_t word) { viewerPreferences_ = word; }

    const std::string& title() const { return title_; }
    const std::string& subject() const { return subject_; }
    const std::string& keywords() const { return keywords_; }
    const std::string& author() const { return author_; }
    const std::string& creator() const { return creator_; }
    const std::string& producer() const { return producer_; }
    const std::string& creationDate() const { return creationDate_; }
    // CreationDate at the last reset.
    const std::string& fileIdSource() const { return fileIdSource_; }
    // Put before every resource name.
    const std::string& resourcePrefix() const { return resourcePrefix_; }
    std::int32_t pageView() const { return pageView_; }
    std::int32_t growthFactor() const { return growthFactor_; }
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
