#pragma once

// The slot table of our WebView2 declarations (window/web_view/webview2_interfaces.h),
// as the runtime's ABI gives it: one table, which the unit tests check our
// calls against and the vendor's-header tests check against the vendor's
// WebView2.h.
//
// INTERFACES(X) names every interface we declare, with its base and its slot
// count: X(interface, base, slot count). OWN_METHODS_<interface>(M, context)
// names its own methods with their slots, in the order of our declarations:
// M(context, interface, slot, method).

#define INTERFACES(X) \
  X(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, IUnknown, 4) \
  X(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, IUnknown, 4) \
  X(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, IUnknown, 4) \
  X(ICoreWebView2WebMessageReceivedEventHandler, IUnknown, 4) \
  X(ICoreWebView2WindowCloseRequestedEventHandler, IUnknown, 4) \
  X(ICoreWebView2EnvironmentOptions, IUnknown, 11) \
  X(ICoreWebView2Environment, IUnknown, 8) \
  X(ICoreWebView2Environment2, ICoreWebView2Environment, 9) \
  X(ICoreWebView2Environment3, ICoreWebView2Environment2, 11) \
  X(ICoreWebView2Environment4, ICoreWebView2Environment3, 12) \
  X(ICoreWebView2Environment5, ICoreWebView2Environment4, 14) \
  X(ICoreWebView2Environment6, ICoreWebView2Environment5, 15) \
  X(ICoreWebView2Environment7, ICoreWebView2Environment6, 16) \
  X(ICoreWebView2Environment8, ICoreWebView2Environment7, 19) \
  X(ICoreWebView2Environment9, ICoreWebView2Environment8, 20) \
  X(ICoreWebView2Environment10, ICoreWebView2Environment9, 23) \
  X(ICoreWebView2ControllerOptions, IUnknown, 7) \
  X(ICoreWebView2Controller, IUnknown, 26) \
  X(ICoreWebView2, IUnknown, 61) \
  X(ICoreWebView2Settings, IUnknown, 21) \
  X(ICoreWebView2Settings2, ICoreWebView2Settings, 23) \
  X(ICoreWebView2Settings3, ICoreWebView2Settings2, 25) \
  X(ICoreWebView2Settings4, ICoreWebView2Settings3, 29) \
  X(ICoreWebView2Settings5, ICoreWebView2Settings4, 31) \
  X(ICoreWebView2Settings6, ICoreWebView2Settings5, 33) \
  X(ICoreWebView2Settings7, ICoreWebView2Settings6, 35) \
  X(ICoreWebView2Settings8, ICoreWebView2Settings7, 37) \
  X(ICoreWebView2Settings9, ICoreWebView2Settings8, 39) \
  X(ICoreWebView2WebMessageReceivedEventArgs, IUnknown, 6)

#define OWN_METHODS_IUnknown(M, context) \
  M(context, IUnknown, 0, QueryInterface) \
  M(context, IUnknown, 1, AddRef) \
  M(context, IUnknown, 2, Release)

#define OWN_METHODS_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler(M, context) \
  M(context, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, 3, Invoke)

#define OWN_METHODS_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler(M, context) \
  M(context, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, 3, Invoke)

#define OWN_METHODS_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler(M, context) \
  M(context, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, 3, Invoke)

#define OWN_METHODS_ICoreWebView2WebMessageReceivedEventHandler(M, context) \
  M(context, ICoreWebView2WebMessageReceivedEventHandler, 3, Invoke)

#define OWN_METHODS_ICoreWebView2WindowCloseRequestedEventHandler(M, context) \
  M(context, ICoreWebView2WindowCloseRequestedEventHandler, 3, Invoke)

#define OWN_METHODS_ICoreWebView2EnvironmentOptions(M, context) \
  M(context, ICoreWebView2EnvironmentOptions, 3, get_AdditionalBrowserArguments) \
  M(context, ICoreWebView2EnvironmentOptions, 4, put_AdditionalBrowserArguments) \
  M(context, ICoreWebView2EnvironmentOptions, 5, get_Language) \
  M(context, ICoreWebView2EnvironmentOptions, 6, put_Language) \
  M(context, ICoreWebView2EnvironmentOptions, 7, get_TargetCompatibleBrowserVersion) \
  M(context, ICoreWebView2EnvironmentOptions, 8, put_TargetCompatibleBrowserVersion) \
  M(context, ICoreWebView2EnvironmentOptions, 9, get_AllowSingleSignOnUsingOSPrimaryAccount) \
  M(context, ICoreWebView2EnvironmentOptions, 10, put_AllowSingleSignOnUsingOSPrimaryAccount)

#define OWN_METHODS_ICoreWebView2Environment(M, context) \
  M(context, ICoreWebView2Environment, 3, CreateCoreWebView2Controller) \
  M(context, ICoreWebView2Environment, 4, CreateWebResourceResponse) \
  M(context, ICoreWebView2Environment, 5, get_BrowserVersionString) \
  M(context, ICoreWebView2Environment, 6, add_NewBrowserVersionAvailable) \
  M(context, ICoreWebView2Environment, 7, remove_NewBrowserVersionAvailable)

#define OWN_METHODS_ICoreWebView2Environment2(M, context) \
  M(context, ICoreWebView2Environment2, 8, CreateWebResourceRequest)

#define OWN_METHODS_ICoreWebView2Environment3(M, context) \
  M(context, ICoreWebView2Environment3, 9, CreateCoreWebView2CompositionController) \
  M(context, ICoreWebView2Environment3, 10, CreateCoreWebView2PointerInfo)

#define OWN_METHODS_ICoreWebView2Environment4(M, context) \
  M(context, ICoreWebView2Environment4, 11, GetAutomationProviderForWindow)

#define OWN_METHODS_ICoreWebView2Environment5(M, context) \
  M(context, ICoreWebView2Environment5, 12, add_BrowserProcessExited) \
  M(context, ICoreWebView2Environment5, 13, remove_BrowserProcessExited)

#define OWN_METHODS_ICoreWebView2Environment6(M, context) M(context, ICoreWebView2Environment6, 14, CreatePrintSettings)

#define OWN_METHODS_ICoreWebView2Environment7(M, context) M(context, ICoreWebView2Environment7, 15, get_UserDataFolder)

#define OWN_METHODS_ICoreWebView2Environment8(M, context) \
  M(context, ICoreWebView2Environment8, 16, add_ProcessInfosChanged) \
  M(context, ICoreWebView2Environment8, 17, remove_ProcessInfosChanged) \
  M(context, ICoreWebView2Environment8, 18, GetProcessInfos)

#define OWN_METHODS_ICoreWebView2Environment9(M, context) \
  M(context, ICoreWebView2Environment9, 19, CreateContextMenuItem)

#define OWN_METHODS_ICoreWebView2Environment10(M, context) \
  M(context, ICoreWebView2Environment10, 20, CreateCoreWebView2ControllerOptions) \
  M(context, ICoreWebView2Environment10, 21, CreateCoreWebView2ControllerWithOptions) \
  M(context, ICoreWebView2Environment10, 22, CreateCoreWebView2CompositionControllerWithOptions)

#define OWN_METHODS_ICoreWebView2ControllerOptions(M, context) \
  M(context, ICoreWebView2ControllerOptions, 3, get_ProfileName) \
  M(context, ICoreWebView2ControllerOptions, 4, put_ProfileName) \
  M(context, ICoreWebView2ControllerOptions, 5, get_IsInPrivateModeEnabled) \
  M(context, ICoreWebView2ControllerOptions, 6, put_IsInPrivateModeEnabled)

#define OWN_METHODS_ICoreWebView2Controller(M, context) \
  M(context, ICoreWebView2Controller, 3, get_IsVisible) \
  M(context, ICoreWebView2Controller, 4, put_IsVisible) \
  M(context, ICoreWebView2Controller, 5, get_Bounds) \
  M(context, ICoreWebView2Controller, 6, put_Bounds) \
  M(context, ICoreWebView2Controller, 7, get_ZoomFactor) \
  M(context, ICoreWebView2Controller, 8, put_ZoomFactor) \
  M(context, ICoreWebView2Controller, 9, add_ZoomFactorChanged) \
  M(context, ICoreWebView2Controller, 10, remove_ZoomFactorChanged) \
  M(context, ICoreWebView2Controller, 11, SetBoundsAndZoomFactor) \
  M(context, ICoreWebView2Controller, 12, MoveFocus) \
  M(context, ICoreWebView2Controller, 13, add_MoveFocusRequested) \
  M(context, ICoreWebView2Controller, 14, remove_MoveFocusRequested) \
  M(context, ICoreWebView2Controller, 15, add_GotFocus) \
  M(context, ICoreWebView2Controller, 16, remove_GotFocus) \
  M(context, ICoreWebView2Controller, 17, add_LostFocus) \
  M(context, ICoreWebView2Controller, 18, remove_LostFocus) \
  M(context, ICoreWebView2Controller, 19, add_AcceleratorKeyPressed) \
  M(context, ICoreWebView2Controller, 20, remove_AcceleratorKeyPressed) \
  M(context, ICoreWebView2Controller, 21, get_ParentWindow) \
  M(context, ICoreWebView2Controller, 22, put_ParentWindow) \
  M(context, ICoreWebView2Controller, 23, NotifyParentWindowPositionChanged) \
  M(context, ICoreWebView2Controller, 24, Close) \
  M(context, ICoreWebView2Controller, 25, get_CoreWebView2)

#define OWN_METHODS_ICoreWebView2(M, context) \
  M(context, ICoreWebView2, 3, get_Settings) \
  M(context, ICoreWebView2, 4, get_Source) \
  M(context, ICoreWebView2, 5, Navigate) \
  M(context, ICoreWebView2, 6, NavigateToString) \
  M(context, ICoreWebView2, 7, add_NavigationStarting) \
  M(context, ICoreWebView2, 8, remove_NavigationStarting) \
  M(context, ICoreWebView2, 9, add_ContentLoading) \
  M(context, ICoreWebView2, 10, remove_ContentLoading) \
  M(context, ICoreWebView2, 11, add_SourceChanged) \
  M(context, ICoreWebView2, 12, remove_SourceChanged) \
  M(context, ICoreWebView2, 13, add_HistoryChanged) \
  M(context, ICoreWebView2, 14, remove_HistoryChanged) \
  M(context, ICoreWebView2, 15, add_NavigationCompleted) \
  M(context, ICoreWebView2, 16, remove_NavigationCompleted) \
  M(context, ICoreWebView2, 17, add_FrameNavigationStarting) \
  M(context, ICoreWebView2, 18, remove_FrameNavigationStarting) \
  M(context, ICoreWebView2, 19, add_FrameNavigationCompleted) \
  M(context, ICoreWebView2, 20, remove_FrameNavigationCompleted) \
  M(context, ICoreWebView2, 21, add_ScriptDialogOpening) \
  M(context, ICoreWebView2, 22, remove_ScriptDialogOpening) \
  M(context, ICoreWebView2, 23, add_PermissionRequested) \
  M(context, ICoreWebView2, 24, remove_PermissionRequested) \
  M(context, ICoreWebView2, 25, add_ProcessFailed) \
  M(context, ICoreWebView2, 26, remove_ProcessFailed) \
  M(context, ICoreWebView2, 27, AddScriptToExecuteOnDocumentCreated) \
  M(context, ICoreWebView2, 28, RemoveScriptToExecuteOnDocumentCreated) \
  M(context, ICoreWebView2, 29, ExecuteScript) \
  M(context, ICoreWebView2, 30, CapturePreview) \
  M(context, ICoreWebView2, 31, Reload) \
  M(context, ICoreWebView2, 32, PostWebMessageAsJson) \
  M(context, ICoreWebView2, 33, PostWebMessageAsString) \
  M(context, ICoreWebView2, 34, add_WebMessageReceived) \
  M(context, ICoreWebView2, 35, remove_WebMessageReceived) \
  M(context, ICoreWebView2, 36, CallDevToolsProtocolMethod) \
  M(context, ICoreWebView2, 37, get_BrowserProcessId) \
  M(context, ICoreWebView2, 38, get_CanGoBack) \
  M(context, ICoreWebView2, 39, get_CanGoForward) \
  M(context, ICoreWebView2, 40, GoBack) \
  M(context, ICoreWebView2, 41, GoForward) \
  M(context, ICoreWebView2, 42, GetDevToolsProtocolEventReceiver) \
  M(context, ICoreWebView2, 43, Stop) \
  M(context, ICoreWebView2, 44, add_NewWindowRequested) \
  M(context, ICoreWebView2, 45, remove_NewWindowRequested) \
  M(context, ICoreWebView2, 46, add_DocumentTitleChanged) \
  M(context, ICoreWebView2, 47, remove_DocumentTitleChanged) \
  M(context, ICoreWebView2, 48, get_DocumentTitle) \
  M(context, ICoreWebView2, 49, AddHostObjectToScript) \
  M(context, ICoreWebView2, 50, RemoveHostObjectFromScript) \
  M(context, ICoreWebView2, 51, OpenDevToolsWindow) \
  M(context, ICoreWebView2, 52, add_ContainsFullScreenElementChanged) \
  M(context, ICoreWebView2, 53, remove_ContainsFullScreenElementChanged) \
  M(context, ICoreWebView2, 54, get_ContainsFullScreenElement) \
  M(context, ICoreWebView2, 55, add_WebResourceRequested) \
  M(context, ICoreWebView2, 56, remove_WebResourceRequested) \
  M(context, ICoreWebView2, 57, AddWebResourceRequestedFilter) \
  M(context, ICoreWebView2, 58, RemoveWebResourceRequestedFilter) \
  M(context, ICoreWebView2, 59, add_WindowCloseRequested) \
  M(context, ICoreWebView2, 60, remove_WindowCloseRequested)

#define OWN_METHODS_ICoreWebView2Settings(M, context) \
  M(context, ICoreWebView2Settings, 3, get_IsScriptEnabled) \
  M(context, ICoreWebView2Settings, 4, put_IsScriptEnabled) \
  M(context, ICoreWebView2Settings, 5, get_IsWebMessageEnabled) \
  M(context, ICoreWebView2Settings, 6, put_IsWebMessageEnabled) \
  M(context, ICoreWebView2Settings, 7, get_AreDefaultScriptDialogsEnabled) \
  M(context, ICoreWebView2Settings, 8, put_AreDefaultScriptDialogsEnabled) \
  M(context, ICoreWebView2Settings, 9, get_IsStatusBarEnabled) \
  M(context, ICoreWebView2Settings, 10, put_IsStatusBarEnabled) \
  M(context, ICoreWebView2Settings, 11, get_AreDevToolsEnabled) \
  M(context, ICoreWebView2Settings, 12, put_AreDevToolsEnabled) \
  M(context, ICoreWebView2Settings, 13, get_AreDefaultContextMenusEnabled) \
  M(context, ICoreWebView2Settings, 14, put_AreDefaultContextMenusEnabled) \
  M(context, ICoreWebView2Settings, 15, get_AreHostObjectsAllowed) \
  M(context, ICoreWebView2Settings, 16, put_AreHostObjectsAllowed) \
  M(context, ICoreWebView2Settings, 17, get_IsZoomControlEnabled) \
  M(context, ICoreWebView2Settings, 18, put_IsZoomControlEnabled) \
  M(context, ICoreWebView2Settings, 19, get_IsBuiltInErrorPageEnabled) \
  M(context, ICoreWebView2Settings, 20, put_IsBuiltInErrorPageEnabled)

#define OWN_METHODS_ICoreWebView2Settings2(M, context) \
  M(context, ICoreWebView2Settings2, 21, get_UserAgent) \
  M(context, ICoreWebView2Settings2, 22, put_UserAgent)

#define OWN_METHODS_ICoreWebView2Settings3(M, context) \
  M(context, ICoreWebView2Settings3, 23, get_AreBrowserAcceleratorKeysEnabled) \
  M(context, ICoreWebView2Settings3, 24, put_AreBrowserAcceleratorKeysEnabled)

#define OWN_METHODS_ICoreWebView2Settings4(M, context) \
  M(context, ICoreWebView2Settings4, 25, get_IsPasswordAutosaveEnabled) \
  M(context, ICoreWebView2Settings4, 26, put_IsPasswordAutosaveEnabled) \
  M(context, ICoreWebView2Settings4, 27, get_IsGeneralAutofillEnabled) \
  M(context, ICoreWebView2Settings4, 28, put_IsGeneralAutofillEnabled)

#define OWN_METHODS_ICoreWebView2Settings5(M, context) \
  M(context, ICoreWebView2Settings5, 29, get_IsPinchZoomEnabled) \
  M(context, ICoreWebView2Settings5, 30, put_IsPinchZoomEnabled)

#define OWN_METHODS_ICoreWebView2Settings6(M, context) \
  M(context, ICoreWebView2Settings6, 31, get_IsSwipeNavigationEnabled) \
  M(context, ICoreWebView2Settings6, 32, put_IsSwipeNavigationEnabled)

#define OWN_METHODS_ICoreWebView2Settings7(M, context) \
  M(context, ICoreWebView2Settings7, 33, get_HiddenPdfToolbarItems) \
  M(context, ICoreWebView2Settings7, 34, put_HiddenPdfToolbarItems)

#define OWN_METHODS_ICoreWebView2Settings8(M, context) \
  M(context, ICoreWebView2Settings8, 35, get_IsReputationCheckingRequired) \
  M(context, ICoreWebView2Settings8, 36, put_IsReputationCheckingRequired)

#define OWN_METHODS_ICoreWebView2Settings9(M, context) \
  M(context, ICoreWebView2Settings9, 37, get_IsNonClientRegionSupportEnabled) \
  M(context, ICoreWebView2Settings9, 38, put_IsNonClientRegionSupportEnabled)

#define OWN_METHODS_ICoreWebView2WebMessageReceivedEventArgs(M, context) \
  M(context, ICoreWebView2WebMessageReceivedEventArgs, 3, get_Source) \
  M(context, ICoreWebView2WebMessageReceivedEventArgs, 4, get_WebMessageAsJson) \
  M(context, ICoreWebView2WebMessageReceivedEventArgs, 5, TryGetWebMessageAsString)
