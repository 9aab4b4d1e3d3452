// What both game pages share: the brand's colours from the configuration document named by the page's
// "configUrl" parameter, a canvas that fills the window at the device's pixel ratio, a game loop that can be
// paused, and the namespace the host calls: ZelvorGames.GameApis.onPause(), onResume() and onClose().
(function () {
  "use strict";
  var colors = { primary: "#2c87d5", background: "#f2f2f2", accent: "#ffc933", text: "#ffffff" };
  var canvas = document.getElementById("game");
  var ctx = canvas.getContext("2d");
  var game = null;
  var paused = false, closed = false, frame = 0, last = 0;
  var width = 0, height = 0;

  function resize() {
    var ratio = window.devicePixelRatio || 1;
    width = window.innerWidth;
    height = window.innerHeight;
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    if (game && game.resize) game.resize(width, height);
    draw();
  }

  function draw() {
    if (!game) return;
    ctx.fillStyle = colors.background;
    ctx.fillRect(0, 0, width, height);
    game.draw(ctx, width, height, colors);
    if (paused || closed) {
      ctx.fillStyle = "rgba(0,0,0,0.45)";
      ctx.fillRect(0, 0, width, height);
      ctx.fillStyle = "#ffffff";
      ctx.font = "bold " + Math.round(Math.min(width, height) / 9) + "px sans-serif";
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      ctx.fillText(closed ? "Bye!" : "Paused", width / 2, height / 2);
    }
  }

  function tick(time) {
    frame = 0;
    if (paused || closed) return;
    var dt = last ? Math.min((time - last) / 1000, 0.1) : 0;
    last = time;
    if (game.step) game.step(dt, width, height);
    draw();
    frame = window.requestAnimationFrame(tick);
  }

  function run() {
    if (frame || paused || closed) return;
    last = 0;
    frame = window.requestAnimationFrame(tick);
  }

  function stop() {
    if (frame) window.cancelAnimationFrame(frame);
    frame = 0;
    draw();
  }

  function pointer(e) {
    if (paused || closed || !game) return;
    var r = canvas.getBoundingClientRect();
    game.tap(e.clientX - r.left, e.clientY - r.top, width, height);
    draw();
    run();
  }

  function loadConfig(done) {
    var address = new URLSearchParams(window.location.search).get("configUrl");
    if (!address) return done();
    var xhr = new XMLHttpRequest();
    xhr.open("GET", address);
    xhr.onload = function () {
      try {
        var c = JSON.parse(xhr.responseText).colors || {};
        for (var k in colors) if (typeof c[k] === "string") colors[k] = c[k];
      } catch (e) { /* the default colours stay */ }
      done();
    };
    xhr.onerror = function () { done(); };
    xhr.send();
  }

  window.ZelvorGames = {
    GameApis: {
      onPause: function () { paused = true; stop(); },
      onResume: function () { if (closed) return; paused = false; draw(); run(); },
      onClose: function () { closed = true; stop(); }
    },
    // What a test or a walk reads back: the score and the state of the loop.
    state: function () { return { score: game ? game.score() : 0, paused: paused, closed: closed }; },
    start: function (g) {
      game = g;
      canvas.addEventListener("pointerdown", pointer);
      window.addEventListener("resize", resize);
      loadConfig(function () { resize(); run(); });
    }
  };
})();
