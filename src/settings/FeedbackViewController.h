#pragma once
// The feedback form: an inquiry type and a birthday from pickers, the e-mail address twice and a message.
// Send checks all five entries at once and shows the message of each one that fails; when all pass, the
// support document's ticket template is filled with the entries and posted. A successful post shows a
// "Feedback Sent" dialog that closes itself after 3 seconds, and the form leaves. A failed post gives the send
// button back with a message saying so; nothing typed is lost. The message is limited to what the ticket service
// takes (kMaxMessageCharacters), and a line under it counts down the characters left as the viewer types.
//
//   auto form = std::make_shared<FeedbackViewController>();
//   form->setHeaderTitle("Send Feedback");
//   form->setInquiryOptions(model->supportOptions());   // entry 0 is the "Issue" placeholder
//   form->setTicketTemplate(model->ticketTemplate());
//   navigation->pushViewControllerAnimated(form, true);

#include "config/BaseDataModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "settings/SettingsBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class DatePicker;
class Label;
class ScrollView;
class TextView;
}  // namespace ui
class CustomTextField;
class FeedbackTicketModel;
class UniversalAlert;

class FeedbackViewController : public SettingsBaseViewController,
                               public ui::PickerViewDataSource,
                               public ui::PickerViewDelegate,
                               public ui::TextFieldDelegate,
                               public ui::GestureRecognizerDelegate,
                               public ui::TextViewDelegate,
                               public BaseDataModelDelegate {
 public:
  static constexpr double kDialogSeconds = 3;
  // The longest message: ordinary writing of this length fits the form the ticket service reads
  // (FeedbackTicketModel::kMaxFormBytes). A message of characters that encode very wide (emoji, "%") may not;
  // Send then says the message is too long instead of posting a ticket the service would refuse.
  static constexpr size_t kMaxMessageCharacters = 1000;

  FeedbackViewController() = default;
  ~FeedbackViewController() override;
  std::string className() const override { return "FeedbackViewController"; }

  const platform::Value& inquiryOptions() const { return inquiryOptions_; }
  void setInquiryOptions(platform::Value options) { inquiryOptions_ = std::move(options); }
  const std::optional<std::string>& ticketTemplate() const { return ticketTemplate_; }
  void setTicketTemplate(std::optional<std::string> text) { ticketTemplate_ = std::move(text); }

  // The form's elements.
  std::shared_ptr<CustomTextField> typeInquiryTextField() const { return typeInquiryTextField_; }
  std::shared_ptr<CustomTextField> birthdayTextField() const { return birthdayTextField_; }
  std::shared_ptr<ui::TextField> emailTextField() const { return emailTextField_; }
  std::shared_ptr<ui::TextField> confirmTextField() const { return confirmTextField_; }
  std::shared_ptr<ui::TextView> feedbackTextView() const { return feedbackTextView_; }
  std::shared_ptr<ui::PickerView> inquiryPicker() const { return inquiryPicker_; }
  std::shared_ptr<ui::DatePicker> birthdayPicker() const { return birthdayPicker_; }
  std::shared_ptr<ui::Label> typeErrorLabel() const { return typeErrorLabel_; }
  std::shared_ptr<ui::Label> birthdayErrorLabel() const { return birthdayErrorLabel_; }
  std::shared_ptr<ui::Label> emailErrorLabel() const { return emailErrorLabel_; }
  std::shared_ptr<ui::Label> confirmErrorLabel() const { return confirmErrorLabel_; }
  std::shared_ptr<ui::Label> feedbackErrorLabel() const { return feedbackErrorLabel_; }
  // "N characters left" under the message, kept up to date as the viewer types.
  std::shared_ptr<ui::Label> messageCountLabel() const { return messageCountLabel_; }
  // Says why nothing went out: a failed post, or no ticket template to fill.
  std::shared_ptr<ui::Label> sendErrorLabel() const { return sendErrorLabel_; }
  std::shared_ptr<ui::Button> sendButton() const { return sendButton_; }
  std::shared_ptr<ui::Button> backButton() const { return backButton_; }
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  long selectedOption() const { return selectedOption_; }
  std::optional<platform::Date> lastDate() const { return lastDate_; }
  std::shared_ptr<UniversalAlert> alert() const { return alert_; }
  std::shared_ptr<platform::Timer> dismissTimer() const { return dismissTimer_; }
  bool isAppInactive() const { return appInactive_; }
  bool shouldHandleDialog() const { return handleDialog_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void onBackButtonPressed();
  void onValueChanged(ui::DatePicker& sender);
  void onSendPressed();
  void editFeedback();
  void tapResponse();
  // The screen's tap that closes the keyboard takes no tap on the message box: that tap is the box's own and
  // starts editing there (both would fire, and the second would end the editing the first began).
  bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

  // The inquiry picker.
  long numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
  long pickerViewNumberOfRowsInComponent(ui::PickerView&, long) override;
  std::string pickerViewTitleForRowForComponent(ui::PickerView&, long row, long) override;
  void pickerViewDidSelectRowInComponent(ui::PickerView&, long row, long) override;
  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textViewDidChange(ui::TextView& view) override;

  // The ticket's reply.
  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;
  void appWillResignActiveNotificationReceived();
  void appDidBecomeActiveNotificationReceived();
  void displayFeedbackSentDialog();
  void dismissAlertAfter(double seconds);
  void dismiss();
  void invalidateTimer();

 private:
  std::shared_ptr<FeedbackViewController> self();
  // The five checks; true when all pass. The first failing element, if any, goes to firstFailed.
  bool validate(std::shared_ptr<ui::View>& firstFailed);
  void keyboardWillShow(const platform::Notification& n);
  void keyboardWillHide();
  void setViewMovedUp(bool up);
  void updateMessageCount();
  void trackPageStart();
  void trackClick(const std::optional<std::string>& link);
  void applyBrandUI();
  void leave();

  platform::Value inquiryOptions_ = platform::Value::array();
  std::optional<std::string> ticketTemplate_;
  std::shared_ptr<FeedbackTicketModel> ticketModel_;
  long selectedOption_ = 0;
  std::optional<platform::Date> lastDate_;
  std::weak_ptr<ui::View> selectedTextField_;
  double keyboardHeight_ = 0;
  ui::Rect viewOriginalFrame_;
  bool appInactive_ = false;
  bool handleDialog_ = false;
  bool leaving_ = false;
  std::shared_ptr<platform::Timer> dismissTimer_;
  std::shared_ptr<UniversalAlert> alert_;
  std::vector<platform::ObserverToken> keyboardTokens_, appStateTokens_;

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> feedbackView_;
  std::shared_ptr<ui::Label> titleLabel_, subTitleLabel_;
  std::shared_ptr<ui::Label> enquiryTypeLabel_, birthDayLabel_, emailLabel_, confirmLabel_, feedbackLabel_;
  std::shared_ptr<ui::Label> typeErrorLabel_, birthdayErrorLabel_, emailErrorLabel_, confirmErrorLabel_,
      feedbackErrorLabel_, sendErrorLabel_, messageCountLabel_;
  std::shared_ptr<CustomTextField> typeInquiryTextField_, birthdayTextField_;
  std::shared_ptr<ui::TextField> emailTextField_, confirmTextField_;
  std::shared_ptr<ui::TextView> feedbackTextView_;
  std::shared_ptr<ui::PickerView> inquiryPicker_;
  std::shared_ptr<ui::DatePicker> birthdayPicker_;
  std::shared_ptr<ui::Button> sendButton_, backButton_;
};
