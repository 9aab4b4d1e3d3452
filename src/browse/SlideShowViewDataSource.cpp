/*
 * Turns a page's module components into the slide list a looping slideshow shows, and answers the
 * view's questions by item index. An update collects the slides, adds the wrap copies and starts
 * the sponsor requests; cells, intervals, logos and accessibility texts are then looked up in that
 * stored list. Autoplay and delay come from the module model kept beside it, so they are settings
 * of the whole show and not of one slide. An item index counts the wrap copies: with two or more
 * slides, item 1 is the first real one.
 */
#include "browse/SlideShowViewDataSource.h"

#include "browse/SlideShowCollectionViewCell.h"
#include "browse/SlideShowVideoPlayerCell.h"
#include "config/Notifications.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "shell/DeviceUtility.h"

#include <exception>

std::shared_ptr<SlideShowViewDataSource> SlideShowViewDataSource::initWithStyleSlideDataModelDelegate(
    long style, std::weak_ptr<SlideDataModelDelegate> slideDelegate) {
  auto source = std::make_shared<SlideShowViewDataSource>();
  source->style_ = style;
  source->slideDelegate_ = std::move(slideDelegate);
  return source;
}

// The delegate is attached while the plain list is built, before the wrap copies exist, so each
// entry is registered once. With the delegate gone, the slides are still listed, just without it.
void SlideShowViewDataSource::updateSlidesWithModuleComponents(const platform::Value& components) {
  std::vector<std::shared_ptr<SlideDataModel>> list;
  if (components.is_array()) {
    auto delegate = slideDelegate_.lock();
    for (const auto& component : components) {
      const platform::Value* type = platform::find(component, "type");
      if (!type || !type->is_string() || type->get<std::string>() != "slideshow") continue;
      try {
        // Each well-formed module replaces the model, so the last one decides autoplay and delay
        // for the joined list: after modules of 5 and 8 seconds, slides of both wait 8. If parsing
        // throws, the assignment never happens and the previous model stays.
        slideshowDataModel_ = SlideShowDataModel::initWithDictionary(component);
      } catch (const std::exception&) {
        // A slideshow module of the wrong shape adds no slides.
        platform::NotificationCenter::defaultCenter()->post(kServiceParsingError);
        continue;
      }
      for (const auto& slide : slideshowDataModel_->slides()) {
        list.push_back(slide);
        if (delegate) slide->addDelegate(delegate);
      }
    }
  }
  // A lone slide has nothing to loop to and gets no copies. The stored list thus has 0, 1 or at
  // least 4 entries.
  slides_ = list.size() < 2 ? list : getInfiniteScrollingArray(list);
  loadSponsorAds();
}

// Slides 1, 2, 3 become 3, 1, 2, 3, 1. The pointers are copied and not the records, so what one
// entry learns shows on its copy too.
std::vector<std::shared_ptr<SlideDataModel>> SlideShowViewDataSource::getInfiniteScrollingArray(
    const std::vector<std::shared_ptr<SlideDataModel>>& slides) {
  if (slides.empty()) return {};
  std::vector<std::shared_ptr<SlideDataModel>> out;
  out.reserve(slides.size() + 2);
  out.push_back(slides.back());
  out.insert(out.end(), slides.begin(), slides.end());
  out.push_back(slides.front());
  return out;
}

// Gives null for an index outside the list, which the callers below rely on instead of checking
// ranges themselves.
std::shared_ptr<SlideDataModel> SlideShowViewDataSource::slideDataModelAtIndex(long index) const {
  if (index < 0 || static_cast<size_t>(index) >= slides_.size()) return nullptr;
  return slides_[static_cast<size_t>(index)];
}

// The requests go out from the main loop: the list is replaced there, and the request layer expects its
// calls there too.
void SlideShowViewDataSource::reloadSponsorAds() {
  std::weak_ptr<SlideShowViewDataSource> weak = weak_from_this();
  // The weak pointer keeps a waiting task from prolonging this object's life; if the object is
  // gone by then, the task does nothing.
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock()) self->loadSponsorAds();
  });
}

void SlideShowViewDataSource::loadSponsorAds() {
  if (slides_.empty()) return;
  if (slides_.size() == 1) {
    slides_.front()->makeAdRequest();
    return;
  }
  if (slides_.size() == 2) return;
  // Skips the first and last entries, which are copies: in 2, 1, 2, 1 only items 1 and 2 ask,
  // giving one request per real slide.
  for (size_t i = 1; i + 1 < slides_.size(); ++i) slides_[i]->makeAdRequest();
}

long SlideShowViewDataSource::numberOfSlidesInSlideShow(CustomSlideShowView&) { return static_cast<long>(slides_.size()); }

std::shared_ptr<ui::CollectionViewCell> SlideShowViewDataSource::cellForSlideInSlideShowViewWithinCollectionViewAtIndexPath(
    CustomSlideShowView&, ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  auto slide = slideDataModelAtIndex(indexPath.item);
  std::shared_ptr<SlideShowCollectionViewCell> cell;
  // This test must match the one in the interval method below, so that the slide left without a
  // timer is the one whose cell plays the video.
  if (slide && !slide->slideVideoURL().empty() && DeviceUtility::isTablet()) {
    auto video = std::dynamic_pointer_cast<SlideShowVideoPlayerCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(SlideShowVideoPlayerCell::identifier(), indexPath));
    if (video) video->setDelegate(videoPlayerCellDelegate_);
    cell = video;
  } else {
    cell = std::dynamic_pointer_cast<SlideShowCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(SlideShowCollectionViewCell::identifier(),
                                                                          indexPath));
  }
  // Reached when the dequeued cell is missing or of another class than the identifier implies.
  if (!cell) return nullptr;
  // The style first: the cell builds its views for its style when the slide is set.
  cell->setStyle(style_);
  cell->setSlideDataModel(slide);
  // The cell handed out last, whether or not its slide is in view; the reference holds it until
  // the next one replaces it.
  currentCell_ = cell;
  return cell;
}

bool SlideShowViewDataSource::slideShowViewAutoScrollEnabled(CustomSlideShowView&) {
  return slideshowDataModel_ && slideshowDataModel_->autoPlay();
}

std::optional<long> SlideShowViewDataSource::autoScrollIntervalForSlideInSlideShowViewAtIndexPath(
    CustomSlideShowView&, const ui::IndexPath& indexPath) {
  auto slide = slideDataModelAtIndex(indexPath.item);
  // A video slide on a tablet moves on when its video ends.
  if (slide && !slide->slideVideoURL().empty() && DeviceUtility::isTablet()) return -1;
  // The delay arrives here in seconds (5000 milliseconds in the module reads as 5). Without a
  // parsed module it is 0.
  return slideshowDataModel_ ? static_cast<long>(slideshowDataModel_->delayValue()) : 0;
}

std::optional<std::string> SlideShowViewDataSource::showLogoURLInSlideShowAtIndexPath(CustomSlideShowView&,
                                                                                      const ui::IndexPath& indexPath) {
  auto slide = slideDataModelAtIndex(indexPath.item);
  if (!slide || slide->logoValue().empty()) return std::nullopt;
  return slide->logoValue();
}

std::shared_ptr<SlideDataModel> SlideShowViewDataSource::slideDataModelInSlideShowAtIndexPath(
    CustomSlideShowView&, const ui::IndexPath& indexPath) {
  return slideDataModelAtIndex(indexPath.item);
}

std::optional<std::string> SlideShowViewDataSource::accessibilityLabelForCollectionViewAtIndexPath(
    ui::CollectionView&, const ui::IndexPath& indexPath) {
  // Answered before the slide is looked up, so in this style the label does not depend on the
  // index.
  if (style_ == SlideShowStyleDetail) return std::string("Show Detail");
  auto slide = slideDataModelAtIndex(indexPath.item);
  if (!slide) return std::nullopt;
  if (!slide->text().empty() || !slide->text2().empty()) return std::string("Slide");
  // With neither text present the type gives the label, for example "game slide".
  return slide->slidetype() + " slide";
}

std::optional<std::string> SlideShowViewDataSource::accessibilityValueForCollectionViewAtIndexPath(
    ui::CollectionView&, const ui::IndexPath& indexPath) {
  auto slide = slideDataModelAtIndex(indexPath.item);
  if (!slide) return std::nullopt;
  if (style_ == SlideShowStyleDetail) return slide->altText();
  return slide->text() + " " + slide->text2();
}
