(function () {
  function show(id, text) { document.getElementById(id).textContent = text; }
  function result(value) { show('result', typeof value === 'string' ? value : JSON.stringify(value)); }
  function failed(r) { result('失败：' + (r && r.errMsg)); }

  zorq.getUserInfo().then(function (r) {
    show('user', r.userInfo.nickName + (r.userInfo.avatarUrl ? '' : '（无头像）'));
  });
  zorq.getStorage({ key: 'visits' }).then(function (r) {
    var visits = (typeof r.data === 'number' ? r.data : 0) + 1;
    show('visits', String(visits));
    return zorq.setStorage({ key: 'visits', data: visits });
  });

  document.getElementById('login').onclick = function () {
    zorq.login().then(function (r) { result('登录码 ' + r.code); }, failed);
  };
  document.getElementById('fetch').onclick = function () {
    zorq.request({ url: 'mini/demo/hello', method: 'GET' }).then(function (r) {
      result(r.statusCode + ' ' + (r.data && r.data.greeting ? r.data.greeting : JSON.stringify(r.data)));
    }, failed);
  };
  document.getElementById('detail').onclick = function () {
    zorq.navigateTo({ url: 'pages/detail?from=index' });
  };
  document.getElementById('modal').onclick = function () {
    zorq.showModal({ title: '提示', content: '这是小程序请求的对话框。', confirmText: '知道了' })
      .then(function (r) { result(r.confirm ? '点了“知道了”' : '点了“取消”'); }, failed);
  };
  document.getElementById('copy').onclick = function () {
    zorq.setClipboardData({ data: '来自接口演示的一句话' }).then(function () { result('已复制'); });
  };
  document.getElementById('clear').onclick = function () {
    zorq.clearStorage().then(function () { show('visits', '0'); result('存储已清空'); });
  };
})();
