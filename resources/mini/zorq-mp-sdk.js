// The script API of mini-program pages: zorq.<api>(options) sends one call
// through MiniNative.invoke and settles when the "MiniCallback" event with
// the same id arrives. Each call gives a promise and also calls the
// options' success, fail and complete functions, when given.
(function () {
  'use strict';
  if (window.zorq && window.zorq.__runtime) return;

  var names = [
    'login', 'getUserInfo', 'getUserProfile', 'checkSession', 'getSetting', 'openSetting',
    'authorize', 'request', 'uploadFile', 'downloadFile', 'getSystemInfo',
    'getMenuButtonBoundingClientRect', 'setNavigationBarTitle', 'navigateTo', 'redirectTo',
    'reLaunch', 'switchTab', 'navigateBack', 'showToast', 'hideToast', 'showLoading',
    'hideLoading', 'showModal', 'showActionSheet', 'getStorage', 'getStorageSync', 'setStorage',
    'setStorageSync', 'removeStorage', 'removeStorageSync', 'clearStorage', 'getStorageInfo',
    'getNetworkType', 'setClipboardData', 'getClipboardData', 'vibrateShort', 'vibrateLong',
    'makePhoneCall', 'showShareMenu', 'openCustomerServiceChat', 'chooseImage', 'chooseMedia',
    'previewImage', 'getImageInfo', 'saveImageToPhotosAlbum', 'getLocation', 'chooseLocation',
    'openLocation', 'scanCode', 'getBatteryInfo', 'requestPayment', 'closeMiniProgram',
    'exitMiniProgram'
  ];
  var pending = window.__miniPending = window.__miniPending || {};
  var serial = 0;

  function safely(fn, value) {
    if (typeof fn !== 'function') return;
    try { fn(value); } catch (e) { console.error(e); }
  }

  document.addEventListener('MiniCallback', function (event) {
    var reply = event.detail || {};
    var entry = pending[reply.id];
    if (!entry) return;
    delete pending[reply.id];
    var result = reply.result || {};
    if (reply.ok) {
      safely(entry.options.success, result);
      entry.resolve(result);
    } else {
      safely(entry.options.fail, result);
      entry.reject(result);
    }
    safely(entry.options.complete, result);
  });

  function invoke(api, options) {
    options = options || {};
    var id = 'zq' + (++serial) + '_' + Date.now();
    var promise = new Promise(function (resolve, reject) {
      pending[id] = { options: options, resolve: resolve, reject: reject };
    });
    // With a fail callback the failure is handled: no unhandled rejection.
    if (typeof options.fail === 'function') promise.catch(function () {});
    // Functions are not sent: JSON leaves them out.
    window.MiniNative.invoke({ api: api, id: id, options: options });
    return promise;
  }

  var zorq = { __runtime: true, invoke: invoke };
  names.forEach(function (name) {
    zorq[name] = function (options) { return invoke(name, options); };
  });
  window.zorq = zorq;
})();
