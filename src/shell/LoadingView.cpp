#include "shell/LoadingView.h"

#include "platform/ui/ConstraintMaker.h"

#include <stdexcept>

std::shared_ptr<LoadingView> LoadingView::initWithFirstFrameImage(std::shared_ptr<ui::Image> image) {
  auto view = std::make_shared<LoadingView>();
  view->commonInitWithFirstFrameImage(std::move(image));
  return view;
}

void LoadingView::commonInitWithFirstFrameImage(std::shared_ptr<ui::Image> image) {
  imageView_ = std::make_shared<ui::ImageView>(std::move(image));
  addSubview(imageView_);
  setupImageView();
}

void LoadingView::setupImageView() {
  imageView_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
  ui::ConstraintMaker::makeConstraints(imageView_, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
}

void LoadingView::startAnimating() { throw std::logic_error("You must override startAnimating in a subclass"); }

void LoadingView::stopAnimating(std::function<void()> completion) { animationStopBlock_ = std::move(completion); }

void LoadingView::setCopyrightMessageLabel(std::shared_ptr<ui::Label> label) {
  if (copyrightMessageLabel_) copyrightMessageLabel_->removeFromSuperview();
  copyrightMessageLabel_ = std::move(label);
  // Null clears the label: the old one has already left the view by now.
  if (!copyrightMessageLabel_) return;
  addSubview(copyrightMessageLabel_);
  ui::ConstraintMaker::makeConstraints(copyrightMessageLabel_, [](ui::ConstraintMaker& m) {
    m.centerX().equalToSuperview();
    // The negative offset moves up: in a view 667 high the label ends at 635.
    m.bottom().equalToSuperview().offset(-32);
  });
}

void LoadingView::releaseImageView() {
  // A second call finds the pointer empty and returns here.
  if (!imageView_) return;
  imageView_->stopAnimating();
  imageView_->setAnimationImages({});
  imageView_->removeFromSuperview();
  imageView_.reset();
}
